// The clipboard history's cost.
//
// Without arguments (Google Benchmark): one capture into a full Clipboards menu of 1000 text
// items - the search for an equal earlier text, the new item, its unique name and the trimming
// - against the reference of merely copying the captured text into a new item's payload.
//
// With --probe N: runs the program's clipboard monitor and capture rules on the X display of
// $DISPLAY with N text items already in Clipboards, and prints "captured <ns>" (CLOCK_REALTIME)
// for every capture. bench_capture.sh drives it, with xclip and against CopyQ, to measure the
// capture latency, idle wakeups and resident memory.
#include "BenchReport.h"
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "paste/ClipboardCapture.h"
#include "platform/ClipboardAccess.h"
#include "platform/fake/FakeClipboard.h"
#include "store/FontPrefix.h"
#include "store/Text.h"

namespace {

using namespace gd;

const std::u16string kPrefix = EncodeFontPrefix(FontSpec{});

struct History {
  ItemTree tree;
  Node* clipboards = nullptr;
  Node* target = nullptr;
  bool allowed = true;
  paste::CaptureSettings settings;
  paste::CaptureHost host{tree, target, allowed};

  explicit History(int items, int maxCount) {
    Node* all = tree.addChild(nullptr, MakeNode(kind::Folder, u"All"));
    tree.addChild(all, MakeNode(kind::Folder, u"Manage"));
    clipboards = tree.addChild(all, MakeNode(kind::Folder, u"Clipboards"));
    for (int i = 0; i < items; ++i) {
      const std::u16string text = u"Clipboard text number " + Utf8ToUtf16(std::to_string(i)) +
                                  u" with a little more to read, as copied text usually has";
      tree.addChild(clipboards, MakeNode(kind::Text, text.substr(0, 61), kPrefix + text));
    }
    settings.clipboardMaxCount = maxCount;
    host.settings = [this] { return settings; };
    host.modalOpen = [] { return false; };
    host.defaultFontPrefix = [] { return kPrefix; };
  }
};

void BM_CaptureInto1000Items(benchmark::State& state) {
  History h(1000, 1000);
  paste::ClipboardCapture capture(h.host);
  platform::FakeClipboard clipboard;
  capture.attach(clipboard);
  clipboard.start();
  int n = 0;
  for (auto _ : state) {
    // A new text each time: search, insert, name, trim.
    clipboard.copyText(u"A freshly copied sentence of ordinary length, number " + Utf8ToUtf16(std::to_string(n++)));
  }
  benchmark::DoNotOptimize(h.clipboards->childCount());
}
BENCHMARK(BM_CaptureInto1000Items)->Unit(benchmark::kMicrosecond);

// Reference: the least any capture does - the text into a new node's payload.
void BM_ReferenceCopyIntoNode(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    auto node = MakeNode(kind::Text, {},
                         kPrefix + u"A freshly copied sentence of ordinary length, number " +
                             Utf8ToUtf16(std::to_string(n++)));
    benchmark::DoNotOptimize(node.get());
  }
}
BENCHMARK(BM_ReferenceCopyIntoNode)->Unit(benchmark::kMicrosecond);

int64_t RealtimeNs() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

int Probe(int argc, char** argv, int items) {
  QApplication app(argc, argv);
  History h(items, std::max(items + 100, 20));
  paste::ClipboardCapture capture(h.host);
  h.host.restartSave = [] {};
  h.tree.onChanged = [] {
    std::printf("captured %lld\n", static_cast<long long>(RealtimeNs()));
    std::fflush(stdout);
  };
  auto monitor = platform::CreateClipboardMonitor();
  if (!monitor) {
    std::fprintf(stderr, "no X display with XFixes\n");
    return 1;
  }
  capture.attach(*monitor);
  monitor->start();
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--probe") == 0) return Probe(argc, argv, std::atoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  gd::bench::RatioReporter reporter(gd::bench::RatioReporter::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double a = reporter.time("BM_CaptureInto1000Items");
  const double r = reporter.time("BM_ReferenceCopyIntoNode");
  if (a > 0 && r > 0)
    std::printf("capture into 1000 items: %.1f us CPU, %.0f x the bare copy into a node "
                "(bench_capture.sh measures it against CopyQ and the X11 floor)\n",
                a, a / r);
  benchmark::Shutdown();
  return 0;
}
