// Adding a 6000 x 4000 JPEG photo as an image item, at actual size and at maximum 800, against
// references measured in the same run:
//  - a naive pipeline: full decode, then each rendition resized from the full pixels and
//    encoded on its own (no encryption, no file writes: only the picture work);
//  - libvips' own thumbnailer making the same 256 and 40 renditions, in-process and as the
//    vipsthumbnail program.
// Then the peak memory of one add, measured in a child process.
//
// The photo is generated at run time into the temp folder (smooth gradients plus noise, JPEG
// quality 90: about the size of a real 24-megapixel photo).
#include "BenchReport.h"
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips8>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "store/ImageCodec.h"
#include "store/ImageStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vips::VImage;

const fs::path kDir = fs::temp_directory_path() / "gd-bench-images";
const fs::path kPhoto = kDir / "photo-6000x4000.jpg";

void MakePhoto() {
  if (fs::exists(kPhoto)) return;
  fs::create_directories(kDir);
  gd::InitImageCodec();
  const int w = 6000, h = 4000;
  VImage xy = VImage::xyz(w, h);
  VImage x = xy.extract_band(0), y = xy.extract_band(1);
  VImage noise = VImage::gaussnoise(w, h, VImage::option()->set("sigma", 6.0)->set("mean", 0.0));
  VImage r = x * (255.0 / w) + noise;
  VImage g = y * (255.0 / h) + noise;
  VImage b = ((x + y) * (3.14159 / 400)).sin() * 60 + 128 + noise;
  VImage photo = VImage::bandjoin(std::vector<VImage>{r, g, b}).cast(VIPS_FORMAT_UCHAR).copy(
      VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  photo.jpegsave(kPhoto.c_str(), VImage::option()->set("Q", 90));
}

struct Store {
  gd::ItemTree tree;
  gd::Node* folder = nullptr;
  gd::ImageStoreState state;
  Store() {
    folder = tree.addChild(nullptr, gd::MakeNode(gd::kind::Folder, u"Images"));
    state.imageFile = kDir / "Images.db";
    state.dataFile = kDir / "Data.db";
    std::error_code ec;
    fs::remove(state.imageFile, ec);
  }
};

void AddPhoto(benchmark::State& st, int maxSize) {
  MakePhoto();
  Store s;
  for (auto _ : st) {
    gd::Node* n = gd::AddImageItemFromFile(s.tree, s.folder, kPhoto, maxSize, s.state);
    st.PauseTiming();
    s.tree.remove(n);
    fs::resize_file(s.state.imageFile, 0);
    st.ResumeTiming();
  }
}

void Encode(const VImage& im, const char* suffix) {
  void* buf = nullptr;
  size_t n = 0;
  im.write_to_buffer(suffix, &buf, &n, VImage::option()->set("strip", true));
  benchmark::DoNotOptimize(n);
  g_free(buf);
}

// Decodes everything, then resizes and encodes each rendition separately.
void Naive(benchmark::State& st, int maxSize) {
  MakePhoto();
  for (auto _ : st) {
    VImage full = VImage::new_from_file(kPhoto.c_str()).copy_memory();
    VImage large = full;
    if (maxSize > 0) {
      large = full.resize(static_cast<double>(maxSize) / full.width()).copy_memory();
      Encode(large, ".jpg[Q=90]");
    }
    VImage medium = large.resize(256.0 / large.width()).copy_memory();
    Encode(medium, ".jpg[Q=90]");
    VImage thumb = medium.resize(40.0 / medium.width());
    Encode(thumb, ".png");
  }
}

// libvips' thumbnailer, in the same process, making the 256 and the 40 renditions.
void Thumbnailer(benchmark::State& st) {
  MakePhoto();
  for (auto _ : st) {
    Encode(VImage::thumbnail(kPhoto.c_str(), 256, VImage::option()->set("height", 256)), ".jpg[Q=90]");
    Encode(VImage::thumbnail(kPhoto.c_str(), 40, VImage::option()->set("height", 40)), ".png");
  }
}

int Spawn(std::vector<std::string> args, rusage* usage = nullptr) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  if (usage) *usage = ru;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The vipsthumbnail program, run twice (256 as JPEG, 40 as PNG), start-up included.
void ThumbnailProgram(benchmark::State& st) {
  MakePhoto();
  const std::string out256 = (kDir / "thumb-256.jpg").string() + "[Q=90]";
  const std::string out40 = (kDir / "thumb-40.png").string();
  for (auto _ : st) {
    if (Spawn({"vipsthumbnail", kPhoto.string(), "--size", "256", "-o", out256}) != 0 ||
        Spawn({"vipsthumbnail", kPhoto.string(), "--size", "40", "-o", out40}) != 0) {
      st.SkipWithError("vipsthumbnail failed");
      break;
    }
  }
}

BENCHMARK_CAPTURE(AddPhoto, actual_size, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(Naive, actual_size, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(Thumbnailer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(ThumbnailProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(AddPhoto, max_800, 800)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(Naive, max_800, 800)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Child mode: one add (or one naive pipeline run), then report the peak resident size.
int PeakChild(const std::string& what) {
  if (what == "add") {
    Store s;
    gd::InitImageCodec();
    gd::AddImageItemFromFile(s.tree, s.folder, kPhoto, 0, s.state);
    gd::AddImageItemFromFile(s.tree, s.folder, kPhoto, 800, s.state);
  } else {
    gd::InitImageCodec();
    VImage full = VImage::new_from_file(kPhoto.c_str()).copy_memory();
    Encode(full.resize(256.0 / full.width()), ".jpg");
  }
  std::printf("%ld\n", gd::bench::ProcStatusKb("VmHWM"));
  return 0;
}

long MeasurePeak(const char* self, const char* what) {
  const fs::path out = kDir / (std::string("peak-") + what);
  const std::string cmd = std::string("'") + self + "' --peak-child " + what + " > '" + out.string() + "'";
  if (std::system(cmd.c_str()) != 0) return -1;
  long kb = -1;
  std::ifstream(out) >> kb;
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-child") == 0) return PeakChild(argv[2]);
  MakePhoto();
  benchmark::Initialize(&argc, argv);
  gd::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto t = [&](const std::string& prefix) { return reporter.time(prefix); };
  auto ratio = [&](const char* what, const std::string& ours, const std::string& ref, const char* goal) {
    const double a = t(ours), b = t(ref);
    if (a > 0 && b > 0) std::printf("%-44s %6.2fx   (%s)\n", what, b / a, goal);
  };
  std::printf("\nSpeed-up over the reference (reference time / our time; above 1 is faster):\n");
  ratio("actual size vs naive pipeline", "AddPhoto/actual_size", "Naive/actual_size", "goal: at least 3x");
  ratio("actual size vs in-process thumbnailer", "AddPhoto/actual_size", "Thumbnailer",
        "goal: at least 0.67x, within 1.5x");
  ratio("actual size vs vipsthumbnail program", "AddPhoto/actual_size", "ThumbnailProgram",
        "goal: at least 0.67x, within 1.5x");
  ratio("max 800 vs naive pipeline", "AddPhoto/max_800", "Naive/max_800", "for comparison");
  const long ours = MeasurePeak(argv[0], "add");
  const long naive = MeasurePeak(argv[0], "naive");
  std::printf("peak memory adding a 24-megapixel photo (actual size, then max 800): %.1f MB  (goal: below 200 MB)\n",
              ours / 1024.0);
  std::printf("peak memory of the naive full decode of the same photo:                %.1f MB\n", naive / 1024.0);
  return 0;
}
