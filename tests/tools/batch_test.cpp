// The batch front end through plenvora-tex convert: folder walks mirrored under OUT, lists,
// standard input and output, folders made as needed, -u, shards, the manifest, and the usage
// problems found before anything runs.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "tests/support/image_bytes.h"
#include "tests/support/test_paths.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// A 4 x 2 binary PPM whose pixels follow from `seed`, so every file converts to different bytes.
Bytes SeededPpm(int seed) {
  Bytes file = Text("P6\n4 2\n255\n");
  for (int i = 0; i < 8 * 3; ++i) file.push_back(static_cast<std::uint8_t>(seed * 37 + i * 11));
  return file;
}

class Batch : public TexTool {
 protected:
  std::string Put(const std::string& relative, const Bytes& bytes) const {
    const fs::path path = dir_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path.string();
  }
  std::string Path(const std::string& relative) const { return (dir_ / relative).string(); }

  // Runs a shell command line in the test folder (for pipes and redirections).
  int Shell(const std::string& line) const {
    const int raw = std::system(("cd '" + dir_.string() + "' && (" + line + ")").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // Every file below `folder` by its path below it, with its bytes.
  std::map<std::string, Bytes> Tree(const std::string& folder) const {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / folder))
      if (entry.is_regular_file())
        files[fs::relative(entry.path(), dir_ / folder).string()] = ReadFileBytes(entry.path().string());
    return files;
  }

  // A tree of images with two files of the same name in different folders, a hidden file and
  // folder, and a file that is not an image.
  void MakeArt() const {
    Put("art/env/grass.ppm", SeededPpm(1));
    Put("art/props/grass.ppm", SeededPpm(2));
    Put("art/top.ppm", SeededPpm(3));
    Put("art/env/deep/stone.ppm", SeededPpm(4));
    Put("art/.hidden.ppm", SeededPpm(5));
    Put("art/.cache/cached.ppm", SeededPpm(6));
    Put("art/notes.txt", Text("not an image"));
  }

  // The output of one input converted alone.
  Bytes Alone(const std::string& input) const {
    const std::string output = Path("alone.dds");
    EXPECT_EQ(Run({"convert", input, "-o", output, "-q"}).status, 0);
    Bytes bytes = ReadFileBytes(output);
    fs::remove(output);
    return bytes;
  }
};

std::vector<std::string> Keys(const std::map<std::string, Bytes>& tree) {
  std::vector<std::string> keys;
  for (const auto& [key, bytes] : tree) keys.push_back(key);
  return keys;
}

TEST_F(Batch, RecursionMirrorsTheTreeSoSameNamesStayApart) {
  MakeArt();
  const ToolRun run = Run({"convert", "-r", Path("art"), "-o", Path("out")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "converted 4 of 4 file(s)\n");
  const std::map<std::string, Bytes> out = Tree("out");
  EXPECT_EQ(Keys(out), (std::vector<std::string>{"env/deep/stone.dds", "env/grass.dds", "props/grass.dds", "top.dds"}));
  EXPECT_EQ(out.at("env/grass.dds"), Alone(Path("art/env/grass.ppm")));
  EXPECT_EQ(out.at("props/grass.dds"), Alone(Path("art/props/grass.ppm")));
  EXPECT_NE(out.at("env/grass.dds"), out.at("props/grass.dds"));
}

// Without -r the same two files would share a name: refused before anything is written.
TEST_F(Batch, SameNamesWithoutTheTreeAreRefused) {
  MakeArt();
  const ToolRun run = Run({"convert", Path("art/env/grass.ppm"), Path("art/props/grass.ppm"), "-o", Path("out")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("would both be written to " + Path("out") + "/grass.dds"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(Path("out")));
}

// Outputs written inside the walked tree are not inputs of the next run.
TEST_F(Batch, AnOutputFolderInsideTheTreeIsNotWalked) {
  MakeArt();
  for (int round = 0; round < 2; ++round) {
    const ToolRun run = Run({"convert", "-r", Path("art"), "-o", Path("art/out"), "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(Keys(Tree("art/out")),
            (std::vector<std::string>{"env/deep/stone.dds", "env/grass.dds", "props/grass.dds", "top.dds"}));
}

TEST_F(Batch, ListFilesNameTheInputs) {
  const std::string a = Put("in/a.ppm", SeededPpm(1)), b = Put("in/b.ppm", SeededPpm(2));
  Put("list.txt", Text(a + "\r\n\n" + b + "\n"));
  const ToolRun run = Run({"convert", "@" + Path("list.txt"), "-o", Path("out"), "--to", "png", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Keys(Tree("out")), (std::vector<std::string>{"a.png", "b.png"}));
  ASSERT_EQ(Shell("printf '%s\\n' in/a.ppm | '" + TexToolPath() + "' convert @- -o from-stdin -q"), 0);
  EXPECT_EQ(Keys(Tree("from-stdin")), std::vector<std::string>{"a.dds"});
  const ToolRun missing = Run({"convert", "@" + Path("no-list.txt"), "-o", Path("out")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "@" + Path("no-list.txt") + ": No such file or directory [I/O]\n");
}

TEST_F(Batch, StandardInputAndOutput) {
  Put("in.ppm", SeededPpm(7));
  const std::string tool = "'" + TexToolPath() + "'";
  ASSERT_EQ(Shell(tool + " convert - -o - --to png < in.ppm > piped.png"), 0);
  ASSERT_EQ(Shell(tool + " convert in.ppm -o named.png -q"), 0);
  EXPECT_EQ(ReadFileBytes(Path("piped.png")), ReadFileBytes(Path("named.png")));
  ASSERT_EQ(Shell(tool + " convert - -o from-stdin.dds -q < in.ppm"), 0);
  EXPECT_EQ(ReadFileBytes(Path("from-stdin.dds")), Alone(Path("in.ppm")));
  ASSERT_EQ(Shell(tool + " convert in.ppm -o - > to-stdout.dds"), 0);  // --to defaults to dds
  EXPECT_EQ(ReadFileBytes(Path("to-stdout.dds")), Alone(Path("in.ppm")));
}

// A regular file redirected to standard input is read by its size; a pipe by growing blocks. A file
// of more than 64 KiB either way gives the named file's output, and one past 4 GiB is refused
// before anything is read.
TEST_F(Batch, StandardInputTakesLargeFilesAndPipes) {
  Bytes large = Text("P6\n300 300\n255\n");
  for (int i = 0; i < 300 * 300 * 3; ++i) large.push_back(static_cast<std::uint8_t>(i * 7 + i / 900));
  Put("large.ppm", large);
  const std::string tool = "'" + TexToolPath() + "'";
  ASSERT_EQ(Shell(tool + " convert - -o redirected.dds -q < large.ppm"), 0);
  ASSERT_EQ(Shell("cat large.ppm | " + tool + " convert - -o piped.dds -q"), 0);
  const Bytes named = Alone(Path("large.ppm"));
  EXPECT_EQ(ReadFileBytes(Path("redirected.dds")), named);
  EXPECT_EQ(ReadFileBytes(Path("piped.dds")), named);

  ASSERT_EQ(Shell("truncate -s 4294967297 sparse.ppm"), 0);  // no disk blocks
  ASSERT_EQ(Shell(tool + " convert - -o sparse.dds < sparse.ppm 2> refused.txt"), 1);
  EXPECT_NE(ReadText(Path("refused.txt")).find("larger than 4 GiB"), std::string::npos)
      << ReadText(Path("refused.txt"));
  EXPECT_FALSE(fs::exists(Path("sparse.dds")));
}

TEST_F(Batch, OutputFoldersAreMadeAsNeeded) {
  const std::string input = Put("in.ppm", SeededPpm(1));
  ASSERT_EQ(Run({"convert", input, "-o", Path("new/deeper/x.dds"), "-q"}).status, 0);
  EXPECT_TRUE(fs::is_regular_file(Path("new/deeper/x.dds")));
  ASSERT_EQ(Run({"convert", input, "-o", Path("folder/"), "-q"}).status, 0);  // a trailing / names a folder
  EXPECT_TRUE(fs::is_regular_file(Path("folder/in.dds")));
}

TEST_F(Batch, UpdateSkipsOutputsThatAreNotOlder) {
  const std::string a = Put("in/a.ppm", SeededPpm(1)), b = Put("in/b.ppm", SeededPpm(2));
  ASSERT_EQ(Run({"convert", a, b, "-o", Path("out"), "-q"}).status, 0);
  const fs::file_time_type before = fs::last_write_time(Path("out/a.dds"));
  // b's input becomes newer than its output: only b is converted again.
  fs::last_write_time(b, fs::last_write_time(Path("out/b.dds")) + std::chrono::seconds(5));
  const ToolRun run = Run({"convert", a, b, "-o", Path("out"), "-u", "--manifest", Path("m.jsonl")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "converted 1 of 2 file(s), 1 up to date\n");
  EXPECT_EQ(fs::last_write_time(Path("out/a.dds")), before);
  const std::string manifest = ReadText(Path("m.jsonl"));
  EXPECT_NE(manifest.find("\"input\":\"" + a + "\",\"output\":\"" + Path("out/a.dds") + "\",\"status\":\"skipped\""),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("\"input\":\"" + b + "\",\"output\":\"" + Path("out/b.dds") + "\",\"status\":\"ok\""),
            std::string::npos)
      << manifest;
}

// -u --manifest takes an unchanged output's hash from what the run that wrote it recorded with the
// file; an output changed since is read and hashed again.
TEST_F(Batch, UpdateRecordsTheEarlierHashOfAnUnchangedOutput) {
  const std::string a = Put("in/a.ppm", SeededPpm(1)), out = Path("out/a.dds");
  ASSERT_EQ(Run({"convert", a, "-o", Path("out/"), "-q", "--manifest", Path("first.jsonl")}).status, 0);
  char recorded[160] = {};
  if (getxattr(out.c_str(), "user.plenvora.sha256", recorded, sizeof recorded - 1) <= 0)
    GTEST_SKIP() << "the file system of " << out << " keeps no user attributes";
  const std::string hash = std::string(recorded).substr(0, 64);
  const auto skippedHash = [&](const std::string& name) {
    const ToolRun run = Run({"convert", a, "-o", Path("out/"), "-u", "-q", "--manifest", Path(name)});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string manifest = ReadText(Path(name));
    EXPECT_NE(manifest.find("\"status\":\"skipped\""), std::string::npos) << manifest;
    const std::size_t at = manifest.find("\"sha256\":\"");
    return at == std::string::npos ? std::string() : manifest.substr(at + 10, 64);
  };
  EXPECT_EQ(ReadText(Path("first.jsonl")).find("\"sha256\":\"" + hash + "\"") != std::string::npos, true);
  // A record that says another hash for the same size and time is believed: the file is not read.
  std::string lie = recorded;
  lie.replace(0, 64, std::string(64, 'a'));
  ASSERT_EQ(setxattr(out.c_str(), "user.plenvora.sha256", lie.data(), lie.size(), 0), 0);
  EXPECT_EQ(skippedHash("second.jsonl"), std::string(64, 'a'));
  // Touched since (another time): read and hashed again, and recorded anew.
  fs::last_write_time(out, fs::last_write_time(out) + std::chrono::seconds(3));
  EXPECT_EQ(skippedHash("third.jsonl"), hash);
  EXPECT_EQ(skippedHash("fourth.jsonl"), hash);
}

// A folder the walk cannot read is one failure line and one failed manifest entry; the rest of the
// tree is converted. Root reads any folder, so the tool runs as nobody then.
TEST_F(Batch, UnreadableFolderOfAWalkIsInTheManifest) {
  const std::string good = Put("art/a.ppm", SeededPpm(1));
  Put("art/locked/b.ppm", SeededPpm(2));
  for (const char* folder : {"", "art"}) fs::permissions(dir_ / folder, fs::perms::all);
  fs::permissions(dir_ / "art/locked", fs::perms::none);
  if (geteuid() != 0 && access(Path("art/locked").c_str(), R_OK) == 0) GTEST_SKIP() << "the folder stays readable";
  const std::string wrapper = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  const ToolRun run = Run({"convert", "-r", Path("art"), "-o", Path("out/"), "-q", "--manifest", Path("m.jsonl")},
                          {wrapper, ""});
  fs::permissions(dir_ / "art/locked", fs::perms::all);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Path("art/locked") + ": Permission denied [I/O]\n");
  EXPECT_TRUE(fs::is_regular_file(Path("out/a.dds")));
  const std::string manifest = ReadText(Path("m.jsonl"));
  EXPECT_NE(manifest.find("{\"input\":\"" + Path("art/locked") +
                          "\",\"output\":\"\",\"status\":\"failed\",\"seconds\":0.000000,\"error\":\"Permission denied\","
                          "\"kind\":\"I/O\"}\n"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("\"input\":\"" + good + "\",\"output\":\"" + Path("out/a.dds") + "\",\"status\":\"ok\""),
            std::string::npos)
      << manifest;
}

// Four shards run at the same time into one folder give the files one run gives.
TEST_F(Batch, FourShardsAtOnceGiveWhatOneRunGives) {
  for (int i = 0; i < 23; ++i)
    Put("art/" +
            std::string(i % 3 == 0   ? "a"
                        : i % 3 == 1 ? "b/c"
                                     : "d") +
            "/tex" + std::to_string(i % 7) + "_" + std::to_string(i) + ".ppm",
        SeededPpm(i));
  Put("art/b/c/same.ppm", SeededPpm(40));
  Put("art/d/same.ppm", SeededPpm(41));
  ASSERT_EQ(Run({"convert", "-r", Path("art"), "-o", Path("one"), "-q"}).status, 0);
  std::string shards;
  for (int i = 0; i < 4; ++i)
    shards += "'" + TexToolPath() + "' convert -r art -o sharded -q -j 1 --shard " + std::to_string(i) +
              "/4 --manifest m" + std::to_string(i) + ".jsonl & ";
  ASSERT_EQ(Shell(shards + "wait"), 0);
  const std::map<std::string, Bytes> one = Tree("one"), sharded = Tree("sharded");
  EXPECT_EQ(one.size(), 25u);
  EXPECT_EQ(Keys(sharded), Keys(one));
  EXPECT_TRUE(sharded == one);
  // Every input is in exactly one shard's manifest.
  std::size_t lines = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string manifest = ReadText(Path("m" + std::to_string(i) + ".jsonl"));
    const auto count = static_cast<std::size_t>(std::count(manifest.begin(), manifest.end(), '\n'));
    EXPECT_GE(count, 6u);
    EXPECT_LE(count, 7u);
    lines += count;
  }
  EXPECT_EQ(lines, 25u);
}

// The manifest's shape, read by Python's json module: the fields of each status, and the hash
// of every output against hashlib's.
TEST_F(Batch, ManifestLinesHaveTheirShape) {
  Put("in/good.ppm", SeededPpm(1));
  Put("in/bad.ppm", Text("P6\n4 2\n255\nshort"));
  Put("check.py", Text(R"(import hashlib, json, sys
seen = {}
for line in open(sys.argv[1]):
    entry = json.loads(line)
    seen[entry["status"]] = entry
    assert isinstance(entry["input"], str) and isinstance(entry["output"], str)
    assert isinstance(entry["seconds"], float) and entry["seconds"] >= 0
    if entry["status"] == "ok":
        data = open(entry["output"], "rb").read()
        assert entry["outputBytes"] == len(data)
        assert entry["sha256"] == hashlib.sha256(data).hexdigest()
        assert entry["inputBytes"] > 0 and "error" not in entry
    else:
        assert entry["error"].startswith("PPM: ") and entry["kind"] == "bad data"
        assert "sha256" not in entry and "outputBytes" not in entry
assert sorted(seen) == ["failed", "ok"], seen
)"));
  const ToolRun run = Run({"convert", Path("in/good.ppm"), Path("in/bad.ppm"), "-o", Path("out"), "--manifest",
                           Path("reports/m.jsonl"), "-q"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Shell("/usr/bin/python3 check.py reports/m.jsonl"), 0) << ReadText(Path("reports/m.jsonl"));
}

// File names of any bytes (quotes, backslashes, control characters, newlines, Latin-1, 0xFF 0xFE):
// every manifest, info and compare line is valid UTF-8 JSON whose "...Hex" field gives the exact
// bytes where the string had to replace some, and every failure is one line on standard error.
TEST_F(Batch, OddNamesGiveValidJsonAndOneLinePerFailure) {
  const std::vector<std::string> names = {"quote\"back\\slash", "tab\tbell\a", "new\nline", "latin\xe9",
                                          "bom\xff\xfe", "ok\xc3\xa9", "overlong\xc0\xaf", "surrogate\xed\xa0\x80"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    Put("art/in/" + names[i] + ".ppm", SeededPpm(static_cast<std::uint32_t>(i + 1)));
    Put("art/bad/" + names[i] + ".ppm", Text("P6\n4 2\n255\nshort"));
  }
  Put("check.py", Text(R"(import json, os, sys
folder = os.fsencode(sys.argv[2])
expected = set(os.listdir(folder))
seen = set()
for raw in open(sys.argv[1], "rb"):
    line = raw.decode("utf-8")  # strict: not UTF-8 fails here
    entry = json.loads(line)
    for key in [k for k in entry if k in ("input", "output", "file", "a", "b")]:
        text = entry[key]
        exact = bytes.fromhex(entry[key + "Hex"]) if key + "Hex" in entry else text.encode("utf-8")
        assert "\ufffd" not in text or key + "Hex" in entry, entry
        assert os.path.exists(exact) or entry.get("status") == "failed", exact
        if key in ("input", "file") and os.path.dirname(exact).endswith(folder):
            seen.add(os.path.basename(exact))
assert seen == expected, (seen, expected)
)"));
  const std::string tool = "'" + TexToolPath() + "'";
  EXPECT_EQ(Shell(tool + " convert -r art -o out/ -q --manifest m.jsonl 2>err.txt"), 1);
  EXPECT_EQ(Shell("/usr/bin/python3 check.py m.jsonl art/in && /usr/bin/python3 check.py m.jsonl art/bad"), 0)
      << ReadText(Path("m.jsonl"));
  const std::string err = ReadText(Path("err.txt"));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), static_cast<long>(names.size())) << err;
  EXPECT_NE(err.find("\"art/bad/new\\nline.ppm\": PPM: "), std::string::npos) << err;

  EXPECT_EQ(Shell(tool + " info art/in/* >info.jsonl && /usr/bin/python3 check.py info.jsonl art/in"), 0)
      << ReadText(Path("info.jsonl"));
  const std::string odd = Path("art/in/" + names[4] + ".ppm");
  EXPECT_EQ(Shell(tool + " compare '" + odd + "' '" + odd + "' >cmp.jsonl"), 0);
  EXPECT_EQ(Shell("/usr/bin/python3 -c \"import json; e = json.loads(open('cmp.jsonl', 'rb').read().decode()); "
                  "assert bytes.fromhex(e['aHex']).endswith(b'bom\\xff\\xfe.ppm')\""),
            0)
      << ReadText(Path("cmp.jsonl"));
}

// The manifest is written as each input ends: with -j 1, the second input's output is a FIFO
// nobody reads, so the batch waits there; stopped then, it leaves the first input's line.
TEST_F(Batch, AStoppedBatchLeavesTheLinesOfWhatItFinished) {
  Put("in/a.ppm", SeededPpm(1));
  Put("in/b.ppm", SeededPpm(2));
  fs::create_directories(Path("out"));
  ASSERT_EQ(mkfifo(Path("out/b.dds").c_str(), 0600), 0);
  const std::string tool = "'" + TexToolPath() + "'";
  ASSERT_EQ(Shell(tool + " convert in/a.ppm in/b.ppm -o out/ -j 1 -q --manifest m.jsonl 2>err.txt & echo $! >pid"), 0);
  std::string manifest;
  for (int i = 0; i < 600 && manifest.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    manifest = ReadText(Path("m.jsonl"));
  }
  EXPECT_EQ(Shell("kill -TERM $(cat pid); while kill -0 $(cat pid) 2>/dev/null; do sleep 0.05; done"), 0);
  EXPECT_EQ(manifest, ReadText(Path("m.jsonl")));
  EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), 1) << manifest;
  EXPECT_NE(manifest.find("{\"input\":\"in/a.ppm\",\"output\":\"out/a.dds\",\"status\":\"ok\""), std::string::npos)
      << manifest;
  EXPECT_EQ(ReadFileBytes(Path("out/a.dds")), Alone(Path("in/a.ppm")));
}

// "--manifest -" puts the JSON lines, and nothing else, on standard output.
TEST_F(Batch, ManifestOnStandardOutput) {
  Put("in/a.ppm", SeededPpm(1));
  Put("in/b.ppm", SeededPpm(2));
  const ToolRun run = Run({"convert", Path("in/a.ppm"), Path("in/b.ppm"), "-o", Path("out/"), "--manifest", "-"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
  for (const std::string& input : {Path("in/a.ppm"), Path("in/b.ppm")})
    EXPECT_NE(run.out.find("{\"input\":\"" + input + "\""), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("converted"), std::string::npos) << run.out;
}

// decode refuses to write over the file it reads, by any name.
TEST_F(Batch, DecodeRefusesToOverwriteItsInput) {
  const std::string dds = Put("a.dds", Alone(Put("top.ppm", SeededPpm(3))));
  const Bytes before = ReadFileBytes(dds);
  for (const std::string& out : {dds, Path("./sub/../a.dds")}) {
    const ToolRun run = Run({"decode", dds, out, "--to", "dds"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("is FILE itself"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadFileBytes(dds), before);
}

// A list that is no list (a device without line ends, a line past any path's length) is refused
// at once instead of being read into memory without end.
TEST_F(Batch, ListsThatAreNoListsAreRefused) {
  Put("long.txt", Text(std::string(5000, 'a') + "\n"));
  for (const std::string& list : {std::string("/dev/zero"), Path("long.txt")}) {
    const ToolRun run = Run({"convert", "@" + list, "-o", Path("out/")});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("@" + list + ": a line is longer than any file name can be"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(Path("out")));
}

// "-" with a terminal as standard input is refused instead of waiting for an image nobody types.
TEST_F(Batch, StandardInputOnATerminalIsRefused) {
  const std::string tool = TexToolPath();
  for (const std::string& command : {std::string("info -"), "convert - -o " + Path("x.dds")}) {
    const std::string python = "import os, pty, subprocess, sys\n"
                               "primary, secondary = pty.openpty()\n"
                               "r = subprocess.run(sys.argv[1:], stdin=secondary, capture_output=True, timeout=20)\n"
                               "sys.stdout.write(str(r.returncode) + ' ' + r.stderr.decode())\n";
    Put("on_terminal.py", Text(python));
    EXPECT_EQ(Shell("/usr/bin/python3 on_terminal.py '" + tool + "' " + command + " >on_terminal.txt"), 0);
    const std::string result = ReadText(Path("on_terminal.txt"));
    EXPECT_TRUE(result.starts_with("1 ")) << result;
    EXPECT_NE(result.find("standard input is a terminal"), std::string::npos) << result;
  }
  EXPECT_FALSE(fs::exists(Path("x.dds")));
}

struct ProblemCase {
  const char* name;
  std::vector<std::string> args;  // names relative to the test folder, which holds art/ and a.dds
  const char* stderrHas;
};

class BatchProblem : public Batch, public testing::WithParamInterface<ProblemCase> {};

TEST_P(BatchProblem, RefusedBeforeAnythingRuns) {
  MakeArt();
  Put("a.dds", Alone(Path("art/top.ppm")));
  Put("art/old.dds", ReadFileBytes(Path("a.dds")));
  const auto before = Tree("");
  std::string line = "'" + TexToolPath() + "' convert";
  for (const std::string& arg : GetParam().args) line += " '" + arg + "'";
  ASSERT_EQ(Shell(line + " </dev/null >/dev/null 2>err.txt"), 2);
  const std::string err = ReadText(Path("err.txt"));
  EXPECT_NE(err.find(GetParam().stderrHas), std::string::npos) << err;
  fs::remove(Path("err.txt"));
  EXPECT_TRUE(Tree("") == before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchProblem,
    testing::Values(
        ProblemCase{"OutputIsTheInput", {"a.dds", "-o", "a.dds"}, "the output a.dds is the input itself"},
        ProblemCase{"OutputIsTheInputByAnotherName", {"a.dds", "-o", "./art/../a.dds"}, "is the input itself"},
        ProblemCase{"TreeIntoItself", {"-r", "art", "-o", "art"}, "the output art/old.dds is the input itself"},
        ProblemCase{"ShardOutOfRange", {"-r", "art", "-o", "out", "--shard", "4/4"}, "--shard takes I/N"},
        ProblemCase{"ShardWithoutCount", {"-r", "art", "-o", "out", "--shard", "1"}, "--shard takes I/N"},
        ProblemCase{"UnknownKind", {"-r", "art", "-o", "out", "--to", "tga"}, "--to takes dds, png, ktx2 or astc, not 'tga'"},
        ProblemCase{"KindAgainstTheExtension", {"art/top.ppm", "-o", "x.dds", "--to", "png"}, "does not match OUT"},
        ProblemCase{"FileForSeveralInputs", {"art/top.ppm", "a.dds", "-o", "x.dds"}, "names a file, but the inputs"},
        ProblemCase{"SeveralInputsToStandardOutput", {"art/top.ppm", "a.dds", "-o", "-"}, "takes exactly one input"},
        ProblemCase{"StandardInputWithOthers", {"-", "a.dds", "-o", "out"}, "must be the only input"},
        ProblemCase{"StandardInputTwice", {"-", "@-", "-o", "x.dds"}, "standard input can be read once"},
        ProblemCase{"StandardInputIntoAFolder", {"-", "-o", "out/"}, "needs -o FILE or -o -"},
        ProblemCase{"NoOutput", {"a.dds"}, "no -o OUT given"},
        ProblemCase{"ManifestIsAnInput", {"art/top.ppm", "-o", "x.dds", "--manifest", "art/top.ppm"},
                    "the manifest art/top.ppm is the input art/top.ppm"},
        ProblemCase{"ManifestIsAnOutput", {"-r", "art", "-o", "out", "--manifest", "out/top.dds"},
                    "the manifest out/top.dds is the output of art/top.ppm"},
        ProblemCase{"ManifestAndOutputOnStandardOutput", {"art/top.ppm", "-o", "-", "--manifest", "-"},
                    "cannot share standard output"},
        ProblemCase{"ManifestThatCannotBeOpened", {"art/top.ppm", "-o", "x.dds", "--manifest", "a.dds/m.jsonl"},
                    "a.dds/m.jsonl: Not a directory"}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

}  // namespace
