// Loading and saving the data file, against the raw cryptography on the same bytes
// (AES-256-ECB + MD5 over the plain node stream) measured in the same run.
#include "BenchReport.h"
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "store/Cipher.h"
#include "store/DataFile.h"
#include "store/Text.h"

namespace {

namespace fs = std::filesystem;

// nodes: number of items; textLen: characters per item text.
gd::ItemTree MakeTree(int nodes, int textLen) {
  gd::ItemTree t;
  gd::Node* all = t.addChild(nullptr, gd::MakeNode(gd::kind::Folder, u"All"));
  gd::Node* folder = nullptr;
  std::u16string body(static_cast<std::size_t>(textLen), u'x');
  for (int i = 0; i < nodes; ++i) {
    if (i % 100 == 0) folder = t.addChild(all, gd::MakeNode(gd::kind::Folder, u"Folder " + gd::Utf8ToUtf16(std::to_string(i))));
    body[0] = static_cast<char16_t>(u'a' + i % 26);
    t.addChild(folder, gd::MakeNode(gd::kind::Text, u"Item name " + gd::Utf8ToUtf16(std::to_string(i)),
                                    u"001606Tahoma02[]00FF000008" + body));
  }
  return t;
}

struct Case {
  const char* name;
  int nodes;
  int textLen;
};
const Case kCases[] = {{"1k", 1000, 40}, {"100k", 100000, 40}, {"100MB", 1000, 50000}};

struct Fixture {
  gd::ItemTree tree;
  gd::Bytes stream;
  fs::path path;
};

Fixture& Get(const Case& c) {
  static std::map<std::string, Fixture> cache;
  auto it = cache.find(c.name);
  if (it != cache.end()) return it->second;
  Fixture& f = cache[c.name];
  f.tree = MakeTree(c.nodes, c.textLen);
  f.stream = gd::SerializeNodeStream(f.tree);
  f.path = fs::temp_directory_path() / (std::string("gd-bench-") + c.name + ".db");
  gd::WriteDataFile(f.tree, f.path, u"password");
  return f;
}

// The reference: encrypt and digest the plain stream, nothing else.
void RawCrypto(benchmark::State& state, const Case& c) {
  Fixture& f = Get(c);
  gd::Bytes out(gd::EncryptedSize(f.stream.size()));
  for (auto _ : state) {
    gd::EncryptWithPasswordInto(f.stream, out.data(), u"password");
    benchmark::DoNotOptimize(gd::MD5Hex(f.stream));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.stream.size()));
}

void Write(benchmark::State& state, const Case& c) {
  Fixture& f = Get(c);
  for (auto _ : state) gd::WriteDataFile(f.tree, f.path, u"password");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.stream.size()));
}

// The same save into a file in memory (/dev/shm, where flushing costs nothing): shows what
// the disk costs.
void WriteInMemory(benchmark::State& state, const Case& c) {
  Fixture& f = Get(c);
  const fs::path inMemory = fs::path("/dev/shm") / f.path.filename();
  for (auto _ : state) gd::WriteDataFile(f.tree, inMemory, u"password");
  fs::remove(inMemory);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.stream.size()));
}

// A load as at start-up: into an empty tree. Freeing the loaded tree afterwards is not part
// of loading and is left out of the time.
void Read(benchmark::State& state, const Case& c) {
  Fixture& f = Get(c);
  for (auto _ : state) {
    auto t = std::make_unique<gd::ItemTree>();
    if (!gd::ReadDataFile(*t, f.path, u"password")) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(t->topLevel().size());
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.stream.size()));
}

// Peak memory of one load, measured in a child process so nothing else counts.
void ReportLoadMemory(const Case& c) {
  Fixture& f = Get(c);
  const auto fileSize = fs::file_size(f.path);
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    // Start the peak afresh (it is inherited from the parent), then measure one load.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = gd::bench::ProcStatusKb("VmRSS");
    gd::ItemTree t;
    gd::ReadDataFile(t, f.path, u"password");
    const long peak = gd::bench::ProcStatusKb("VmHWM");
    std::printf("memory %-6s load peak %.1f MB over %.1f MB baseline for a %.1f MB file: %.2fx the file size\n", c.name,
                (peak - before) / 1024.0, before / 1024.0, fileSize / 1048576.0, (peak - before) * 1024.0 / fileSize);
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark((std::string("raw_aes_md5/") + c.name).c_str(), RawCrypto, c)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("WriteDataFile/") + c.name).c_str(), Write, c)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("WriteDataFile_shm/") + c.name).c_str(), WriteInMemory, c)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("ReadDataFile/") + c.name).c_str(), Read, c)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  gd::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRate relative to raw AES-256-ECB + MD5 over the same plain bytes (goal >= 0.80):\n");
  for (const Case& c : kCases) {
    const double raw = reporter.time(std::string("raw_aes_md5/") + c.name);
    const double w = reporter.time(std::string("WriteDataFile/") + c.name);
    const double b = reporter.time(std::string("WriteDataFile_shm/") + c.name);
    const double r = reporter.time(std::string("ReadDataFile/") + c.name);
    if (raw > 0 && w > 0 && r > 0 && b > 0)
      std::printf("  %-6s write %.2f (in memory %.2f)   read %.2f\n", c.name, raw / w, raw / b, raw / r);
  }
  // The parent holds every fixture; the child measures its own load only.
  ReportLoadMemory(kCases[2]);
  for (const Case& c : kCases) fs::remove(Get(c).path);
  benchmark::Shutdown();
  return 0;
}
