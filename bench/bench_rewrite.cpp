// The two rewrites of a 500 MB image file, against references on the same bytes in the same
// run:
//  - CompactImageFile (every record referenced, so all 500 MB are copied) against a plain copy
//    of the file, with and without flushing the copy to disk (the rewrite flushes: it replaces
//    Images.db and must survive a crash);
//  - ChangePassword against raw OpenSSL AES-256-ECB decryption plus encryption of the same
//    number of bytes in memory.
// The image file is generated at run time in the temp folder: 100 image items, each with a
// 4 MB large and a 1 MB medium record of random bytes.
#include "BenchReport.h"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "store/Cipher.h"
#include "store/DataFile.h"
#include "store/ImageRewrite.h"
#include "store/ImageStore.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDir = fs::temp_directory_path() / "gd-bench-rewrite";
constexpr int kItems = 100;
constexpr std::size_t kLarge = 4u << 20;
constexpr std::size_t kMedium = 1u << 20;

struct Store {
  gd::ItemTree tree;
  gd::ImageStoreState state;
  uint64_t bytes = 0;
};

Store& TheStore() {
  static Store s = [] {
    Store s;
    fs::remove_all(kDir);
    fs::create_directories(kDir);
    s.state.imageFile = kDir / "Images.db";
    s.state.dataFile = kDir / "Data.db";
    gd::Node* folder = s.tree.addChild(nullptr, gd::MakeNode(gd::kind::Folder, u"Images"));
    std::mt19937_64 rng(42);
    gd::Bytes plain(kLarge);
    gd::ImageRecordWriter writer(s.state.imageFile);
    for (int i = 0; i < kItems; ++i) {
      for (std::size_t j = 0; j < plain.size(); j += 8) {
        const uint64_t v = rng();
        std::memcpy(&plain[j], &v, 8);
      }
      gd::ImageHeader h;
      h.width = 2000;
      h.height = 1500;
      h.largePos = writer.append(plain, s.state.password, h.largeLen, &h.checksum);
      h.mediumPos = writer.append(gd::ByteView(plain.data(), kMedium), s.state.password, h.mediumLen);
      auto node = gd::MakeNode(gd::kind::Image, u"picture " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
      node->streamPayload.resize(gd::kImageHeaderSize + 200, 0x55);
      h.serialize(node->streamPayload.data());
      s.tree.addChild(folder, std::move(node));
    }
    writer.flush();
    gd::WriteDataFile(s.tree, s.state.dataFile, s.state.password);
    s.bytes = fs::file_size(s.state.imageFile);
    return s;
  }();
  return s;
}

void Compact(benchmark::State& st) {
  Store& s = TheStore();
  for (auto _ : st) gd::CompactImageFile(s.tree, s.state);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * s.bytes));
}

// A plain copy through a 1 MiB buffer; with `flush`, fsync'd like the rewrite's output.
void PlainCopy(benchmark::State& st, bool flush) {
  Store& s = TheStore();
  const fs::path out = kDir / "copy.db";
  std::vector<char> buf(1u << 20);
  for (auto _ : st) {
    const int in = ::open(s.state.imageFile.c_str(), O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ssize_t n;
    while ((n = ::read(in, buf.data(), buf.size())) > 0)
      if (::write(o, buf.data(), static_cast<std::size_t>(n)) != n) st.SkipWithError("write failed");
    if (flush) ::fsync(o);
    ::close(in);
    ::close(o);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * s.bytes));
}

void ChangePasswordBench(benchmark::State& st) {
  Store& s = TheStore();
  for (auto _ : st) gd::ChangePassword(s.tree, s.state, s.state.password.empty() ? u"NEWPASSWORD" : u"");
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * s.bytes));
}

// Raw OpenSSL: decrypt and encrypt the same number of bytes in memory, piece by piece.
void RawDecryptEncrypt(benchmark::State& st, std::size_t piece) {
  Store& s = TheStore();
  gd::Bytes buf(s.bytes / 16 * 16);
  std::mt19937 rng(1);
  for (std::size_t i = 0; i < buf.size(); i += 4096) buf[i] = static_cast<uint8_t>(rng());
  gd::AesEcb dec(u"", false), enc(u"NEWPASSWORD", true);
  for (auto _ : st) {
    for (std::size_t at = 0; at < buf.size(); at += piece) {
      const std::size_t n = std::min(piece, buf.size() - at);
      dec.run(buf.data() + at, buf.data() + at, n);
      enc.run(buf.data() + at, buf.data() + at, n);
    }
    benchmark::DoNotOptimize(buf.data());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * s.bytes));
}

BENCHMARK(Compact)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK_CAPTURE(PlainCopy, no_flush, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK_CAPTURE(PlainCopy, flushed, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(ChangePasswordBench)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK_CAPTURE(RawDecryptEncrypt, piece_256k, 256u << 10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK_CAPTURE(RawDecryptEncrypt, whole_buffer, std::size_t{1} << 40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  gd::bench::RatioReporter reporter;
  TheStore();
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto t = [&](const std::string& prefix) { return reporter.time(prefix); };
  auto ratio = [&](const char* what, const std::string& ours, const std::string& ref, const char* goal) {
    const double a = t(ours), b = t(ref);
    if (a > 0 && b > 0) std::printf("%-52s %5.2fx   (%s)\n", what, b / a, goal);
  };
  std::printf("\nThroughput relative to the reference (reference time / our time) on %.0f MB:\n",
              TheStore().bytes / 1048576.0);
  ratio("CompactImageFile vs plain copy, flushed", "Compact", "PlainCopy/flushed", "goal: at least 0.7x");
  ratio("CompactImageFile vs plain copy, not flushed", "Compact", "PlainCopy/no_flush", "goal: at least 0.7x");
  const double raw = std::min(t("RawDecryptEncrypt/piece_256k"), t("RawDecryptEncrypt/whole_buffer"));
  if (raw > 0 && t("ChangePasswordBench") > 0)
    std::printf("%-52s %5.2fx   (%s)\n", "ChangePassword vs raw OpenSSL decrypt+encrypt (faster)",
                raw / t("ChangePasswordBench"), "goal: at least 0.7x");
  // For context: the same bytes only read and written (flushed), without any cipher.
  ratio("ChangePassword vs plain copy, flushed", "ChangePasswordBench", "PlainCopy/flushed", "for context");
  std::error_code ec;
  fs::remove_all(kDir, ec);
  return 0;
}
