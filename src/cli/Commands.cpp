#include "cli/Commands.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include "cli/TreeJson.h"
#include "store/DataFile.h"
#include "store/FileIo.h"
#include "store/SeedFile.h"
#include "store/Text.h"

namespace gd::cli {
namespace {

const char* kUsage =
    "usage: gdtool COMMAND ...\n"
    "  dump DATA.db [--password P]                 print the tree as JSON\n"
    "  create DATA.db --from TREE.json [--password P]\n"
    "                                              write a data file from JSON\n"
    "  check DATA.db [--password P]                verify the header and the password\n"
    "  seed DEFAULT.db --from TREE.json            write a seed file\n"
    "  unseed DEFAULT.db DATA.db                   write the data file held in a seed file\n";

// Positional arguments and --name value options.
struct Parsed {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;
};

std::optional<Parsed> Parse(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                            const std::vector<std::string>& flagOptions = {}) {
  Parsed p;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      const std::string name = a.substr(2);
      if (std::find(flagOptions.begin(), flagOptions.end(), name) != flagOptions.end()) {
        p.flags.push_back(name);
        continue;
      }
      if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end() || i + 1 >= args.size())
        return std::nullopt;
      p.options[name] = args[++i];
    } else {
      p.positional.push_back(a);
    }
  }
  return p;
}

int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "gdtool: %s\n", message.c_str());
  return kExitFailed;
}

std::u16string PasswordOf(const Parsed& p) {
  auto it = p.options.find("password");
  return it == p.options.end() ? std::u16string{} : Utf8ToUtf16(it->second);
}

bool LoadJsonTree(const std::string& path, ItemTree& tree, std::string& error) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) {
    error = "cannot open " + path;
    return false;
  }
  QString why;
  if (!TreeFromJson(f.readAll(), tree, &why)) {
    error = path + ": " + why.toStdString();
    return false;
  }
  return true;
}

int Dump(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password"});
  if (!p || p->positional.size() != 1) return Usage();
  ItemTree tree;
  std::string error;
  if (!ReadDataFile(tree, p->positional[0], PasswordOf(*p), {}, &error)) return Failed(p->positional[0] + ": " + error);
  const QByteArray json = TreeToJson(tree);
  std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
  return kExitOk;
}

int Create(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password", "from"});
  if (!p || p->positional.size() != 1 || !p->options.count("from")) return Usage();
  ItemTree tree;
  std::string error;
  if (!LoadJsonTree(p->options["from"], tree, error)) return Failed(error);
  WriteDataFile(tree, p->positional[0], PasswordOf(*p));
  return kExitOk;
}

int Check(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password"});
  if (!p || p->positional.size() != 1) return Usage();
  const std::string& path = p->positional[0];
  uint8_t raw[kDataHeaderSize] = {};
  {
    InputFile f(path);
    f.readAt(0, raw, sizeof raw);
  }
  const DataFileHeader h = ParseDataFileHeader(raw);
  if (ComputeHeaderDigest(h) != h.headerDigest) return Failed(path + ": the header is damaged");
  if (!CheckDataFilePassword(path, PasswordOf(*p))) return Failed(path + ": the password is wrong");
  std::printf("%s: header verifies, password matches\n", path.c_str());
  return kExitOk;
}

int Seed(const std::vector<std::string>& args) {
  auto p = Parse(args, {"from"});
  if (!p || p->positional.size() != 1 || !p->options.count("from")) return Usage();
  ItemTree tree;
  std::string error;
  if (!LoadJsonTree(p->options["from"], tree, error)) return Failed(error);
  WriteFileAtomically(p->positional[0], MakeSeedContainer(BuildDataFile(tree, u"")));
  return kExitOk;
}

int Unseed(const std::vector<std::string>& args) {
  auto p = Parse(args, {});
  if (!p || p->positional.size() != 2) return Usage();
  CreateDataFileFromSeed(p->positional[0], p->positional[1]);
  return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  static const std::map<std::string, std::function<int(const std::vector<std::string>&)>> commands = {
      {"dump", Dump}, {"create", Create}, {"check", Check}, {"seed", Seed}, {"unseed", Unseed},
  };
  if (args.empty()) return Usage();
  auto it = commands.find(args[0]);
  if (it == commands.end()) return Usage();
  try {
    return it->second(std::vector<std::string>(args.begin() + 1, args.end()));
  } catch (const std::exception& e) {
    return Failed(e.what());
  }
}

}  // namespace gd::cli
