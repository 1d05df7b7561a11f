// What the resource manager says when the content on disk is damaged or is not what it should
// be: every refusal names the file (and the resource) and the cause, a damaged file is named
// once and its further resources only in the details, and nothing ever waits on a FIFO.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/system/debug.h"
#include "platform/system/files.h"
#include "platform/system/memory.h"
#include "runtime/src/libksresource/rez_report.h"
#include "runtime/src/libkstexture/sys/pc/texture_data.h"
#include "runtime/src/render/sys/pc/d3d_renderstyle.h"
#include "runtime/src/render/sys/pc/d3d_renderstyles.h"
#include "runtime/src/render/sys/pc/renderable_object.h"
#include "runtime/src/sound/sound_sample.h"
#include "tools/writers/style_writer.h"
#include "tools/writers/texture_writer.h"
#include "tools/writers/wav_writer.h"
#include "tests/runtime/resource/new_limit.h"
#include "tests/runtime/resource/rez_test_support.h"
#include "tests/support/fifo_guard.h"

namespace {

using namespace reztest;

CSoundSample_Handler g_Sound_Handler_For_Tests;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Records what reaches stderr as errors and what goes to the debug channel.
class Said {
 public:
  Said() {
    plat::Set_Error_Recorder([this](const std::string& text) {
      std::lock_guard<std::mutex> hold(m_Lock);
      m_Errors.push_back(text);
    });
    plat::Set_Debug_Recorder([this](const std::string& text) {
      std::lock_guard<std::mutex> hold(m_Lock);
      m_Details.push_back(text);
    });
  }
  ~Said() {
    plat::Set_Error_Recorder(nullptr);
    plat::Set_Debug_Recorder(nullptr);
  }
  Said(const Said&) = delete;
  Said& operator=(const Said&) = delete;

  std::vector<std::string> Errors() {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Errors;
  }
  std::string All_Errors() {
    std::string all;
    for (const std::string& line : Errors()) all += line;
    return all;
  }
  // Error lines that contain the text.
  size_t Errors_With(const std::string& text) {
    const std::vector<std::string> errors = Errors();
    return std::count_if(errors.begin(), errors.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  bool In_Details(const std::string& text) {
    std::lock_guard<std::mutex> hold(m_Lock);
    return std::any_of(m_Details.begin(), m_Details.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  // Why the resource was refused, as the first line of either channel that says it; empty when
  // none does.
  std::string Refusal_Of(uint32_t id) {
    std::lock_guard<std::mutex> hold(m_Lock);
    const std::string named = "Resource ID (" + writers::Hex8(id) + ")";
    for (const auto* lines : {&m_Errors, &m_Details}) {
      for (const std::string& line : *lines) {
        const size_t at = line.find(" was refused: ");
        if (at == std::string::npos || Lower(line).find(Lower(named)) == std::string::npos) continue;
        std::string why = line.substr(at + 14);
        while (!why.empty() && (why.back() == '\n' || why.back() == '.')) why.pop_back();
        return why;
      }
    }
    return "";
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Errors.clear();
    m_Details.clear();
  }

 private:
  std::mutex m_Lock;
  std::vector<std::string> m_Errors;
  std::vector<std::string> m_Details;
};

// A resource whose loader refuses bytes that start with "bad", saying why.
class PickyResource : public CRezResource {
 public:
  bool Load(CStream* stream, uint32_t* size) override {
    std::string bytes(*size, '\0');
    if (stream->Read(bytes.data(), *size) != *size) return false;
    if (bytes.rfind("bad", 0) == 0) {
      Rez_Note_Refusal("its bytes begin with \"bad\"");
      return false;
    }
    return true;
  }
  void Free() override {}
};

class PickyHandler : public CRezTypeHandler {
 public:
  CRezResource* Create() override { return new PickyResource; }
  void Destroy(CRezResource* resource) override { delete resource; }
};

class RezDamageTest : public RezFolderTest {
 protected:
  void SetUp() override {
    RezFolderTest::SetUp();
    RezMgr_Run_Prefetch_LoaderThread.Value = 0;  // these tests start many times; the loader is not used
  }
  // Four resources: a compressed texture, a plain renderable, a compressed sound, a plain style.
  std::vector<writers::PackRecord> Four() const {
    return {Record(0x22000001, 2, "tex/a", Pattern(3000, 1), true), Record(0x22000002, 4, "mesh/b", Pattern(2000, 2)),
            Record(0x22000003, 3, "snd/c", Pattern(5000, 3), true), Record(0x22000004, 1, "sty/d", Pattern(300, 4))};
  }
  // Where a record's data lies in its file, read from a start on the undamaged set.
  RezRecord Record_Of(uint32_t id) {
    EXPECT_TRUE(Init());
    const RezRecord* record = m_Manager.FindRecord(id, nullptr);
    RezRecord copy = record ? *record : RezRecord{};
    m_Manager.Term();
    return copy;
  }
  void Cut(const std::string& name, size_t size) {
    Bytes bytes = Read(name);
    ASSERT_LE(size, bytes.size());
    bytes.resize(size);
    ASSERT_TRUE(writers::WriteWholeFile(Path(name), bytes));
  }
  void Patch(const std::string& name, size_t at, const std::string& text) {
    Bytes bytes = Read(name);
    ASSERT_LE(at + text.size(), bytes.size());
    std::copy(text.begin(), text.end(), bytes.begin() + at);
    ASSERT_TRUE(writers::WriteWholeFile(Path(name), bytes));
  }
  // The byte offset of the listing line that names the id.
  size_t Line_Of(const std::string& name, uint32_t id) {
    const std::string text = Text(Read(name));
    const size_t at = text.find(writers::Hex8(id) + " ");
    EXPECT_NE(at, std::string::npos);
    return at;
  }
  void Fresh_Folder() {
    m_Manager.Term();
    std::filesystem::remove_all(m_Dir);
    std::filesystem::create_directory(m_Dir);
  }
  // Writes the packed set with its pack's date in the past and builds its map: the map's bytes.
  Bytes Built_Map(const std::vector<writers::PackRecord>& records) {
    Write_Packed_Set(0, records);
    Touch(Path("packed_rezmap_0.pck"), -1000);
    EXPECT_TRUE(Init());
    m_Manager.Term();
    return Read("pack_map.map");
  }
  // The map's bytes with its checksum made again (after a test changed its header).
  static Bytes Resealed(Bytes map) {
    const uint32_t crc = Rez_Map_Checksum(map.data(), map.size());
    for (int i = 0; i < 4; ++i) map[kRezMapCheckOffset + i] = static_cast<uint8_t>(crc >> (8 * i));
    return map;
  }
  // Writes the bytes over the file in place, as cp -p does, and gives it the modification time
  // (nanoseconds since the epoch). The clock is let move on first, so that even a file system
  // whose times step only every few milliseconds gives the write its own change time.
  static void Put_Back_In_Place(const std::string& path, const Bytes& bytes, int64_t time) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    struct timespec times[2];
    times[0].tv_sec = time / 1000000000;
    times[0].tv_nsec = time % 1000000000;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  // The map's bytes but its checksum and its sources' identity, which a pack written again changes.
  static Bytes Without_Check_Field(Bytes map) {
    std::fill(map.begin() + kRezMapCheckOffset, map.begin() + kRezMapCheckOffset + 4, uint8_t{0});
    std::fill(map.begin() + kRezMapSourcesOffset, map.begin() + kRezMapSourcesOffset + 8, uint8_t{0});
    return map;
  }
  // The map as an older build wrote it: 16 zero bytes where the checksum and the marks stand.
  static Bytes Without_Checksum(Bytes map) {
    std::fill(map.begin() + 4, map.begin() + 20, uint8_t{0});
    return map;
  }
  // Each record is served with the bytes written.
  void Expect_All_Served(const std::vector<writers::PackRecord>& records) {
    for (const writers::PackRecord& record : records) {
      RecordingResource* resource = Get(record.id);
      ASSERT_NE(resource, nullptr) << writers::Hex8(record.id);
      EXPECT_TRUE(resource->m_Bytes == record.data) << writers::Hex8(record.id);
      m_Manager.FreeResource(record.id);
    }
  }
  // A request of set 0 whose memory ran out (for `what`, "its 8044 bytes") was named once as an
  // error, and asked again, as a detail.
  void Expect_Named_Once_For_Memory(Said& said, uint32_t id, const std::string& what) {
    const std::string line = "Allocate_Resource: Resource ID (" + Lower(writers::Hex8(id)) + ") in " + m_Root +
                             "packed_rezmap_0.pck was not loaded: memory ran out for " + what + ".\n";
    EXPECT_EQ(said.Errors(), std::vector<std::string>{line});
    EXPECT_TRUE(said.In_Details(line)) << "asked again, it is a detail";
  }
};

// Damaged sets made with the content writers and then cut or patched: the start or the request
// fails, and what is said names the damaged file (and the resource) and how it is damaged.
TEST_F(RezDamageTest, EachDamagedSetNamesItsFileAndTheCause) {
  const std::string pck = "packed_rezmap_0.pck";
  struct Case {
    const char* name;
    bool packed;                    // the set's form
    std::function<void()> damage;   // applied to the written set
    uint32_t asked;                 // the resource then asked for
    std::vector<std::string> said;  // each in one error line ("@" stands for the root)
  };
  const Case cases[] = {
      {"packed file cut before a record's data", true,
       [&] { Cut(pck, Record_Of(0x22000004).offset - 10); }, 0x22000004,
       {"Allocate_Resource: Resource ID (22000004) lies past the end of its file @packed_rezmap_0.pck: it starts at "
        "byte"}},
      {"packed file cut inside a record's data", true,
       [&] { Cut(pck, Record_Of(0x22000004).offset + 100); }, 0x22000004,
       {"Allocate_Resource: Resource ID (22000004) runs past the end of its file @packed_rezmap_0.pck: it needs "
        "bytes"}},
      {"a digit of the packed listing spoiled", true,
       [&] { Patch(pck, Line_Of(pck, 0x22000003) + 3, "Z"); }, 0x22000003,
       {"@packed_rezmap_0.pck is damaged, so its listing stops early: at line 3 (byte",
        ") it holds 'Z' where the resource id belongs; only the 2 resources listed before that can be found."}},
      {"a digit of the packed listing's second line spoiled", true,
       [&] { Patch(pck, Line_Of(pck, 0x22000002) + 3, "Z"); }, 0x22000002,
       {"@packed_rezmap_0.pck is damaged, so its listing stops early: at line 2 (byte",
        ") it holds 'Z' where the resource id belongs; only the one resource listed before that can be found."}},
      {"an end-of-file mark in place of the packed listing's second line end", true,
       [&] { Patch(pck, Line_Of(pck, 0x22000003) - 1, "\x1A"); }, 0x22000003,
       {"@packed_rezmap_0.pck is damaged, so its listing stops early: at line 2 (byte",
        ") it holds byte 0x1A where the resource id belongs; only the 2 resources listed before that can be found."}},
      {"an end-of-file mark in place of the text map's second line end", false,
       [&] { Patch("rezmap_0.ksa", Line_Of("rezmap_0.ksa", 0x22000003) - 1, "\x1A"); }, 0x22000003,
       {"@rezmap_0.ksa is damaged, so its listing stops early: at line 2 (byte",
        ") it holds byte 0x1A where the resource id belongs; only the 2 resources listed before that can be found."}},
      {"a quote of the text map missing", false,
       [&] {
         const std::string text = Text(Read("rezmap_0.ksa"));
         Patch("rezmap_0.ksa", text.find("\"loose0/snd/c\""), "_");
       },
       0x22000004,
       {"@rezmap_0.ksa is damaged, so its listing stops early: at line 3",
        "it holds '_' where the quoted path belongs"}},
      {"compressed bytes spoiled", true,
       [&] {
         const RezRecord record = Record_Of(0x22000001);
         Patch(pck, record.offset + record.size / 2, std::string(40, '\x5A'));
       },
       0x22000001,
       {"Allocate_Resource: Resource ID (22000001) does not expand (zlib error -3): its compressed data in "
        "@packed_rezmap_0.pck is damaged."}},
      {"a resource's file missing", false, [&] { std::filesystem::remove(Path("loose0/tex/a")); },
       0x22000001, {"Allocate_Resource: File (@loose0/tex/a) not found."}},
      {"a folder in place of a resource's file", false,
       [&] {
         std::filesystem::remove(Path("loose0/mesh/b"));
         std::filesystem::create_directory(Path("loose0/mesh/b"));
       },
       0x22000002, {"Allocate_Resource: File (@loose0/mesh/b) was not opened: it is a folder, not a regular file."}},
      {"bytes the loader refuses", true,
       [&] { Patch(pck, Record_Of(0x22000002).offset, "bad"); }, 0x22000002,
       {"Allocate_Resource: Resource ID (22000002) in @packed_rezmap_0.pck was refused: its bytes begin with "
        "\"bad\"."}},
  };
  PickyHandler picky;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.packed) {
      Write_Packed_Set(0, Four());
    } else {
      Write_Text_Set(0, Four());
    }
    c.damage();
    Said said;
    ASSERT_TRUE(m_Manager.Init(m_Root.c_str()));
    for (uint32_t type = 1; type < kRezTypeCount; ++type) m_Manager.SetTypeHandler(type, &picky);
    EXPECT_EQ(m_Manager.Get_Resource(c.asked, 0), nullptr);
    for (std::string expected : c.said) {
      for (size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, m_Root);
      EXPECT_EQ(said.Errors_With(expected), 1u) << expected << "\nsaid:\n" << said.All_Errors();
    }
    m_Manager.FreeResource(c.asked);
    Fresh_Folder();
  }
}

// A record's path names the file that holds its data and its offset is a position in that file:
// a packed listing whose records name other files, at any offsets, is read whole, and an own
// record whose offset points into the listing is named once, with the listing, and left out while
// the records after it are read.
TEST_F(RezDamageTest, APackedListingIsReadWholeWhereverItsRecordsDataLies) {
  const std::string pck = "packed_rezmap_0.pck";
  // Gives the record another path (as long as the packed file's name) and offset.
  auto repoint = [&](uint32_t id, const std::string& path, uint32_t offset) {
    const size_t path_field = Text(Read(pck)).find("\"" + pck + "\" ", Line_Of(pck, id)) + 1;
    Patch(pck, path_field, path);
    Patch(pck, path_field + pck.size() + 2, writers::Hex8(offset));
  };
  auto set_offset = [&](uint32_t id, uint32_t offset) { repoint(id, pck, offset); };
  // Moves the record's data to another file, at an offset that lies inside the packed listing.
  auto move_to = [&](uint32_t id, const std::string& file) {
    const RezRecord record = Record_Of(id);
    const uint32_t offset = static_cast<uint32_t>(Line_Of(pck, 0x22000003) - 8);
    const Bytes packed = Read(pck);
    Bytes moved(offset, 'x');
    moved.insert(moved.end(), packed.begin() + record.offset, packed.begin() + record.offset + record.size);
    ASSERT_TRUE(writers::WriteWholeFile(Path(file), moved));
    repoint(id, file, offset);
  };
  const std::string inside = "@packed_rezmap_0.pck: Resource ID (22000002): its offset ";
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::vector<uint32_t> lost;
    std::string said;  // the one error line's start ("@" stands for the root); empty: nothing said
  };
  const Case cases[] = {
      {"first record's data in another file", [&] { move_to(0x22000001, "loose/extra_0000.bn"); }, {}, ""},
      {"offset pointing at a later line of the listing",
       [&] { set_offset(0x22000002, static_cast<uint32_t>(Line_Of(pck, 0x22000004))); }, {0x22000002}, inside},
      {"offset pointing back to the listing's start", [&] { set_offset(0x22000002, 0); }, {0x22000002}, inside},
      {"the packed file named by a link, offset inside the listing",
       [&] {
         std::filesystem::create_symlink(pck, Path("linked_to_pack0.pck"));
         repoint(0x22000002, "linked_to_pack0.pck", static_cast<uint32_t>(Line_Of(pck, 0x22000004)));
       },
       {0x22000002}, inside},
  };
  ASSERT_EQ(std::string("loose/extra_0000.bn").size(), pck.size());
  ASSERT_EQ(std::string("linked_to_pack0.pck").size(), pck.size());
  std::filesystem::create_directory(Path("loose"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<writers::PackRecord> four = Four();
    Write_Packed_Set(0, four);
    c.damage();
    std::filesystem::remove(Path("pack_map.map"));
    Said said;
    ASSERT_TRUE(Init());
    for (const writers::PackRecord& record : four) {
      if (std::count(c.lost.begin(), c.lost.end(), record.id)) continue;
      RecordingResource* resource = Get(record.id);
      ASSERT_NE(resource, nullptr) << std::hex << record.id << "\n" << said.All_Errors();
      EXPECT_EQ(resource->m_Bytes, record.data) << std::hex << record.id;
      m_Manager.FreeResource(record.id);
    }
    // A record left out was named with its listing: asked for, it is only a detail.
    for (uint32_t id : c.lost) EXPECT_EQ(Get(id), nullptr) << std::hex << id;
    std::string expected = c.said;
    for (size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, m_Root);
    const auto said_once_by = [&](Said& heard, const std::string& who) {
      const std::vector<std::string> errors = heard.Errors();
      ASSERT_EQ(errors.size(), 1u) << heard.All_Errors();
      EXPECT_EQ(errors[0].find(who + expected), 0u) << errors[0];
      EXPECT_NE(errors[0].find("lies inside this file's own listing, which runs to byte"), std::string::npos)
          << errors[0];
    };
    if (expected.empty()) {
      EXPECT_TRUE(said.Errors().empty()) << said.All_Errors();
    } else {
      said_once_by(said, "Build_Pack_Map: ");
    }
    m_Manager.Term();
    if (c.lost.empty()) continue;
    // A map built from a listing that left records out is built again at every start, which
    // names them again; a map kept as current names them at the first record asked for.
    for (bool kept : {false, true}) {
      if (kept) Keep_Map();
      Said later;
      ASSERT_TRUE(Init());
      for (uint32_t id : c.lost) EXPECT_EQ(Get(id), nullptr) << std::hex << id;
      said_once_by(later, kept ? "Get_Resource: " : "Build_Pack_Map: ");
      m_Manager.Term();
    }
  }
}

// A byte that ends a line or the listing, written over the first digit of a record of a long
// packed listing (longer than one read of the file), is named once at that byte, wherever the
// record lies; the ids it cut off are only details.
TEST_F(RezDamageTest, AStopByteOverARecordsFirstDigitIsNamedOnce) {
  const std::string pck = "packed_rezmap_0.pck";
  std::vector<writers::PackRecord> records;
  for (uint32_t i = 0; i < 400; ++i) {
    records.push_back(Record(0x22100000 + i, 2, "tex/t" + std::to_string(i), Data("t" + std::to_string(i))));
  }
  const struct {
    char byte;
    const char* shown;
  } stops[] = {{'\0', "byte 0x00"}, {'\x1A', "byte 0x1A"}, {'\n', "byte 0x0A"}};
  for (size_t cut : {size_t{200}, size_t{399}}) {
    for (const auto& stop : stops) {
      SCOPED_TRACE(std::string(stop.shown) + " over record " + std::to_string(cut + 1));
      Write_Packed_Set(0, records);
      const uint32_t cut_id = records[cut].id;
      const size_t at = Line_Of(pck, cut_id);
      ASSERT_GT(Read(pck).size(), 20000u);
      Patch(pck, at, std::string(1, stop.byte));
      Said said;
      ASSERT_TRUE(Init());
      ASSERT_NE(Get(records[cut - 1].id), nullptr);
      EXPECT_EQ(Get(cut_id), nullptr);
      EXPECT_EQ(said.Errors().size(), 1u) << said.All_Errors();
      EXPECT_EQ(said.Errors_With(m_Root + pck + " is damaged, so its listing stops early: at line " +
                                 std::to_string(cut + 1) + " (byte " + std::to_string(at) + ") it holds " +
                                 stop.shown + " where the resource id belongs; only the " + std::to_string(cut) +
                                 " resources listed before that can be found."),
                1u)
          << said.All_Errors();
      EXPECT_TRUE(said.In_Details("Resource ID (" + Lower(writers::Hex8(cut_id)) + ") not found."))
          << said.All_Errors();
      m_Manager.FreeResource(records[cut - 1].id);
      Fresh_Folder();
    }
  }
}

// A packed file whose terminator is lost, and whose first bytes after the listing are those of a
// record that now names another file, is read whole and nothing is said of it: those bytes hold
// no record. An id it does not list is then named as any other.
TEST_F(RezDamageTest, BytesOfNoRecordAfterAListingWithoutItsTerminatorAreNoListingText) {
  const std::string pck = "packed_rezmap_0.pck";
  const std::vector<writers::PackRecord> four = Four();
  Write_Packed_Set(0, four);
  const RezRecord first = Record_Of(0x22000001);
  const Bytes packed = Read(pck);
  ASSERT_EQ(packed.at(first.offset - 1), 0x1A);
  ASSERT_NE(packed.at(first.offset), 0x1A);
  // The first record's data moves to another file (a path as long as the packed file's name);
  // its bytes stay where they were, and a byte that is no terminator takes the terminator's place.
  const std::string moved = "loose/extra_0000.bn";
  ASSERT_EQ(moved.size(), pck.size());
  std::filesystem::create_directory(Path("loose"));
  ASSERT_TRUE(writers::WriteWholeFile(
      Path(moved), Bytes(packed.begin() + first.offset, packed.begin() + first.offset + first.size)));
  const size_t path_field = Text(packed).find("\"" + pck + "\" ", Line_Of(pck, 0x22000001)) + 1;
  Patch(pck, path_field, moved);
  Patch(pck, path_field + pck.size() + 2, writers::Hex8(0));
  Patch(pck, first.offset - 1, "\xFF");
  std::filesystem::remove(Path("pack_map.map"));
  Said said;
  ASSERT_TRUE(Init());
  for (const writers::PackRecord& record : four) {
    RecordingResource* resource = Get(record.id);
    ASSERT_NE(resource, nullptr) << std::hex << record.id << "\n" << said.All_Errors();
    EXPECT_EQ(resource->m_Bytes, record.data) << std::hex << record.id;
    m_Manager.FreeResource(record.id);
  }
  EXPECT_TRUE(said.Errors().empty()) << said.All_Errors();
  EXPECT_EQ(Get(0x2200ffff), nullptr);
  EXPECT_EQ(said.Errors_With("Resource ID (2200ffff) not found."), 1u) << said.All_Errors();
}

// A cut pack file is named at the first resource that meets the cut; the others it lost go to
// the details only, with their ids.
TEST_F(RezDamageTest, ADamagedFileIsNamedOnceAndItsOtherResourcesOnlyInTheDetails) {
  Write_Packed_Set(0, Four());
  Cut("packed_rezmap_0.pck", Record_Of(0x22000002).offset + 1);
  Said said;
  ASSERT_TRUE(Init());
  EXPECT_NE(Get(0x22000001), nullptr);
  for (uint32_t id : {0x22000002u, 0x22000003u, 0x22000004u, 0x22000003u}) EXPECT_EQ(Get(id), nullptr) << id;
  EXPECT_EQ(said.Errors().size(), 1u) << said.All_Errors();
  EXPECT_EQ(said.Errors_With("Resource ID (22000002) runs past the end of its file " + m_Root + "packed_rezmap_0.pck"),
            1u);
  EXPECT_TRUE(said.In_Details("Resource ID (22000003) lies past the end of its file"));
  EXPECT_TRUE(said.In_Details("Resource ID (22000004) lies past the end of its file"));
  // A new start names it again.
  m_Manager.Term();
  said.Clear();
  ASSERT_TRUE(Init());
  EXPECT_EQ(Get(0x22000004), nullptr);
  EXPECT_EQ(said.Errors_With("Resource ID (22000004) lies past the end of its file"), 1u) << said.All_Errors();
}

// The ids a damaged listing lost are accounted for by the one line that names the listing. A
// map built from a damaged listing is never kept as current: every start builds it again and
// names the listing.
TEST_F(RezDamageTest, IdsADamagedListingLostAreOnlyInTheDetails) {
  std::vector<writers::PackRecord> records = Four();
  records.push_back(Record(0x22000005, 2, "tex/e", Data("e")));
  Write_Packed_Set(0, records);
  Patch("packed_rezmap_0.pck", Line_Of("packed_rezmap_0.pck", 0x22000003), "-");
  const std::string listing_line = m_Root + "packed_rezmap_0.pck is damaged, so its listing stops early";
  for (bool map_built_before : {false, true}) {
    SCOPED_TRACE(map_built_before ? "map built at an earlier start" : "map built at this start");
    Said said;
    ASSERT_TRUE(Init());
    EXPECT_EQ(said.Errors_With(listing_line), 1u) << said.All_Errors();
    ASSERT_NE(Get(0x22000002), nullptr);
    for (uint32_t id : {0x22000003u, 0x22000004u, 0x22000005u}) EXPECT_EQ(Get(id), nullptr) << id;
    EXPECT_EQ(said.Errors().size(), 1u) << said.All_Errors();
    EXPECT_EQ(said.Errors_With(listing_line), 1u) << said.All_Errors();
    for (const char* id : {"22000003", "22000004", "22000005"}) {
      EXPECT_TRUE(said.In_Details(std::string("Get_Resource: Resource ID (") + id + ") not found.")) << id;
    }
    m_Manager.FreeResource(0x22000002);
    m_Manager.Term();
  }
}

// A packed file cut inside its listing is named once at the start; its resources that the
// listing still holds, whose data the cut took too, are then details.
TEST_F(RezDamageTest, APackedFileCutInItsListingIsNamedOnceForAllItsResources) {
  Write_Packed_Set(0, Four());
  Cut("packed_rezmap_0.pck", Line_Of("packed_rezmap_0.pck", 0x22000003));
  Said said;
  ASSERT_TRUE(Init());
  for (uint32_t id : {0x22000001u, 0x22000002u, 0x22000003u}) EXPECT_EQ(Get(id), nullptr) << id;
  ASSERT_EQ(said.Errors().size(), 1u) << said.All_Errors();
  EXPECT_EQ(said.Errors_With(m_Root + "packed_rezmap_0.pck is damaged, so its listing stops early: at line 3 (byte " +
                             std::to_string(Read("packed_rezmap_0.pck").size()) +
                             ") the file ends before the byte that closes its listing; only the 2 resources listed "
                             "before that can be found."),
            1u);
  EXPECT_TRUE(said.In_Details("Resource ID (22000001) lies past the end of its file"));
  EXPECT_TRUE(said.In_Details("Resource ID (22000003) not found."));
}

// A listing that gives no resource at all is named once, saying what is wrong with it: at every
// start, since a map built from it is never kept as current, or, where it came to give nothing
// after its map was built and kept its date, at the first id asked of it. The ids then asked of
// it are only details.
TEST_F(RezDamageTest, AListingThatGivesNoResourceIsNamedOnce) {
  const std::string left_out = writers::TextMapLine(0x22000001, writers::AttributeWord(0, 9, 0, 0), "a", "a", 0, false, 0) +
                               writers::TextMapLine(0x22000002, writers::AttributeWord(2, 2, 0, 0), "b", "b", 0, false, 0);
  struct Case {
    const char* name;
    const char* file;
    std::string listing;
    std::vector<std::string> said;  // every error line, in order ("@" stands for the root)
  };
  const Case cases[] = {
      {"empty text map", "rezmap_0.ksa", "",
       {"Init: @rezmap_0.ksa is empty: it lists no resources, so none of them can be found.\n"}},
      {"text map of comments", "rezmap_0.ksa", "# nothing yet\r\n\r\n",
       {"Init: @rezmap_0.ksa is empty: it lists no resources, so none of them can be found.\n"}},
      {"packed file of its terminator alone", "packed_rezmap_0.pck", "\x1A",
       {"Init: @packed_rezmap_0.pck is empty: it lists no resources, so none of them can be found.\n"}},
      {"text map whose every record is left out", "rezmap_0.ksa", left_out,
       {"Build_Pack_Map: @rezmap_0.ksa: Resource ID (22000001): unknown type 9 (0 to 4); left out.\n",
        "Init: @rezmap_0.ksa lists no resource this program can use (2 left out), so none of them can be found.\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write_File(c.file, c.listing);
    std::vector<std::string> expected = c.said;
    for (std::string& line : expected) {
      for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, m_Root);
    }
    for (bool map_built_before : {false, true}) {
      SCOPED_TRACE(map_built_before ? "map built at an earlier start" : "map built at this start");
      Said said;
      ASSERT_TRUE(Init());
      for (uint32_t id : {0x22000001u, 0x22000002u, 0x22000003u}) EXPECT_EQ(Get(id), nullptr);
      EXPECT_EQ(said.Errors(), expected);
      EXPECT_TRUE(said.In_Details("Get_Resource: Resource ID (22000003) not found."));
      m_Manager.Term();
    }
    Fresh_Folder();
  }
  // A text map emptied after its map was built, its date set back (a restore of an empty copy):
  // the map is built again and the listing named at the start. Where a map kept as current meets
  // it, the listing is named when the first id is not found.
  const std::string empty = m_Root + "rezmap_0.ksa is empty: it lists no resources, so none of them can be found.\n";
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "map kept as current" : "date set back");
    Write_Text_Set(0, {Record(0x22000001, 2, "a", Data("a"))});
    ASSERT_TRUE(Init());
    m_Manager.Term();
    Write_File("rezmap_0.ksa", "");
    Touch(Path("rezmap_0.ksa"), -1000);
    if (kept) Keep_Map();
    Said said;
    ASSERT_TRUE(Init());
    RecordingResource* first = Get(0x22000001);
    EXPECT_EQ(first != nullptr, kept);
    EXPECT_EQ(Get(0x22000003), nullptr);
    EXPECT_EQ(said.Errors(), std::vector<std::string>{(kept ? "Get_Resource: " : "Init: ") + empty});
    if (first) m_Manager.FreeResource(0x22000001);
    m_Manager.Term();
  }
}

// The pack map is the manager's own cache, used only when whole: whatever damage a map meets,
// none of its records may be used before it is built again. A start reads a map's header against
// the file's length first (its magic, its version, its sizes), then every byte against its
// checksum; a single flipped bit is told by the first of these it spoils.
constexpr const char* kNotAPackMap = "not a pack map";
constexpr const char* kAnotherVersion = "map of another version";
constexpr const char* kSizesDoNotMatch = "map sizes do not match the file length";
constexpr const char* kChecksumDoesNotMatch = "its checksum does not match its bytes";

// One stretch of a built map's bytes and the reason a flipped bit inside it is told by.
struct MapRegion {
  std::string name;
  size_t begin = 0;
  size_t end = 0;
  const char* why = nullptr;
  std::vector<size_t> also_sampled;  // bytes worth a start besides its first, middle and last
};

// The regions of a map this build wrote, in the order of its bytes and covering each of them
// once: the header field by field, the offset table, the string pool, the bucket table and
// every record field by field. The layout follows the header's sizes; no field's value decides
// a region's reason: the bytes after the marks are covered by the checksum whatever they hold.
std::vector<MapRegion> Map_Regions(const Bytes& map) {
  std::vector<MapRegion> regions;
  RezMapHeader header;
  EXPECT_TRUE(Parse_Rez_Map_Header(map.data(), map.size(), header));
  size_t at = 0;
  auto next = [&](std::string name, size_t size, const char* why) -> MapRegion& {
    regions.push_back({std::move(name), at, at + size, why, {}});
    at += size;
    return regions.back();
  };
  next("magic", kRezMapCheckOffset, kNotAPackMap);
  next("checksum", kRezMapMarksOffset - kRezMapCheckOffset, kChecksumDoesNotMatch);
  next("marks", 4, kChecksumDoesNotMatch);
  next("the 8 bytes after the marks", kRezMapCheckOffset + kRezMapCheckFieldSize - at, kChecksumDoesNotMatch);
  next("version", 4, kAnotherVersion);
  next("offset table size", 4, kSizesDoNotMatch);
  next("string pool size", 4, kSizesDoNotMatch);
  next("record area size", 4, kSizesDoNotMatch);
  EXPECT_EQ(at, kRezMapHeaderSize);
  next("offset table", header.table_size, kChecksumDoesNotMatch);
  next("string pool", header.pool_size, kChecksumDoesNotMatch);
  MapRegion& buckets = next("bucket table", kRezMapBucketTableSize, kChecksumDoesNotMatch);
  const size_t records_begin = at;
  auto id_at = [&](size_t record_at) {
    return uint32_t{map[record_at]} | uint32_t{map[record_at + 1]} << 8 | uint32_t{map[record_at + 2]} << 16 |
           uint32_t{map[record_at + 3]} << 24;
  };
  if (header.record_size >= kRezRecordSize) {
    // The entry of a bucket in use: its first record's offset and its count.
    const size_t entry = buckets.begin + 8 * Rez_Map_Bucket(id_at(records_begin));
    buckets.also_sampled = {entry, entry + 4};
  }
  while (at + kRezRecordSize <= records_begin + header.record_size) {
    const std::string of = "record " + writers::Hex8(id_at(at)) + " ";
    const size_t record_begin = at;
    next(of + "id", 4, kChecksumDoesNotMatch);
    next(of + "path components", 2 * kRezMaxPathComponents, kChecksumDoesNotMatch);
    next(of + "flags", 1, kChecksumDoesNotMatch);
    next(of + "type", 1, kChecksumDoesNotMatch);
    next(of + "attributes", 2, kChecksumDoesNotMatch);
    next(of + "offset", 4, kChecksumDoesNotMatch);
    next(of + "size", 4, kChecksumDoesNotMatch);
    EXPECT_EQ(at - record_begin, kRezRecordSize);
  }
  EXPECT_EQ(at, map.size()) << "the regions cover the map";
  return regions;
}

// Why a start would refuse the map's bytes as read from a file of their length: its header
// against that length, then its checksum, as the map file's read takes them; null when whole.
const char* Map_Read_Fault(const Bytes& bytes) {
  RezMapHeader header;
  const size_t head = std::min(bytes.size(), kRezMapHeaderSize);
  if (const char* fault = Rez_Map_Header_Fault(bytes.data(), head, bytes.size(), header)) return fault;
  return Rez_Map_Check_Fault(bytes.data(), bytes.size());
}

std::string Where(const MapRegion& region, size_t at, int bit) {
  return region.name + ", byte " + std::to_string(at) + " bit " + std::to_string(bit) + ": ";
}

// Every single-bit flip of every byte of a built map is told, in memory, with its region's
// reason, and a flip the header tells spoils the checksum as well: nothing takes the flipped
// bytes for a map. The map file's read tells flips in a file alike, giving no bytes: every bit
// of the header, and a bit of every 64th byte after it.
TEST_F(RezDamageTest, EverySingleBitFlipOfTheMapIsToldByItsReadWithItsRegionsReason) {
  const Bytes good = Built_Map(Four());
  const std::vector<MapRegion> regions = Map_Regions(good);
  ASSERT_EQ(Map_Read_Fault(good), nullptr);
  std::vector<std::string> faults;
  size_t flips = 0;
  Bytes bytes = good;
  for (const MapRegion& region : regions) {
    for (size_t at = region.begin; at < region.end && faults.size() < 10; ++at) {
      for (int bit = 0; bit < 8; ++bit, ++flips) {
        bytes[at] ^= static_cast<uint8_t>(1 << bit);
        const char* fault = Map_Read_Fault(bytes);
        if (!fault || std::string(fault) != region.why) {
          faults.push_back(Where(region, at, bit) + "told as \"" + (fault ? fault : "whole") + "\"");
        }
        const bool told_by_checksum = fault && std::string(fault) == kChecksumDoesNotMatch;
        if (!told_by_checksum && !Rez_Map_Check_Fault(bytes.data(), bytes.size())) {
          faults.push_back(Where(region, at, bit) + "its checksum matches");
        }
        bytes[at] = good[at];
      }
    }
  }
  EXPECT_EQ(faults, std::vector<std::string>{});
  if (faults.empty()) {
    EXPECT_EQ(flips, 8 * good.size());
  }

  // One byte at a time is written over and back: no replace, no sync.
  faults.clear();
  const std::string path = Path("flipped.map");
  ASSERT_TRUE(writers::WriteWholeFile(path, good));
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  size_t file_flips = 0;
  for (const MapRegion& region : regions) {
    const bool header = region.end <= kRezMapHeaderSize;
    for (size_t at = region.begin; at < region.end && faults.size() < 10; ++at) {
      if (!header && (at - kRezMapHeaderSize) % 64 != 0) continue;
      const int first = header ? 0 : static_cast<int>((at - kRezMapHeaderSize) / 64 % 8);
      for (int bit = first; bit < (header ? 8 : first + 1); ++bit, ++file_flips) {
        const uint8_t flipped = static_cast<uint8_t>(good[at] ^ (1 << bit));
        ASSERT_EQ(pwrite(fd, &flipped, 1, static_cast<off_t>(at)), 1);
        Bytes read = {1};
        std::string why;
        if (Rez_Read_Map_File(path, read, why) || why != region.why || !read.empty()) {
          faults.push_back(Where(region, at, bit) + "the file read says \"" + why + "\" with " +
                           std::to_string(read.size()) + " bytes");
        }
        ASSERT_EQ(pwrite(fd, &good[at], 1, static_cast<off_t>(at)), 1);
      }
    }
  }
  close(fd);
  EXPECT_EQ(faults, std::vector<std::string>{});
  if (faults.empty()) {
    EXPECT_EQ(file_flips, 8 * kRezMapHeaderSize + (good.size() - kRezMapHeaderSize + 63) / 64);
  }
  Bytes read;
  std::string why;
  EXPECT_TRUE(Rez_Read_Map_File(path, read, why)) << why;
  EXPECT_TRUE(read == good);
}

// A start meets a flipped map as its read tells it, in every region of the map and for every
// reason: before any of its records is used, it rebuilds the map with one line that says it was
// damaged and why, the map on disk is the one built, and every resource reads exactly as
// through the map as built. A few bytes of each region are flipped, a couple of bits each.
TEST_F(RezDamageTest, AMapFlippedInAnyRegionIsRebuiltBeforeUse) {
  const std::vector<writers::PackRecord> records = Four();
  const Bytes good = Built_Map(records);
  const std::string map_path = Path("pack_map.map");
  // A couple of hundred starts: no syncs, and buffers no larger than these resources need.
  struct NoSyncs {
    NoSyncs() { plat::Set_File_Sync(false); }
    ~NoSyncs() { plat::Set_File_Sync(true); }
  } no_syncs;
  RezMgr_Prefetch_Buffer_Size.Value = 8192;
  RezMgr_UnCompress_Buffer_Size.Value = 8192;
  std::vector<std::string> faults;
  std::set<std::string> reasons;
  for (const MapRegion& region : Map_Regions(good)) {
    std::vector<size_t> sampled = {region.begin, region.begin + (region.end - region.begin) / 2, region.end - 1};
    sampled.insert(sampled.end(), region.also_sampled.begin(), region.also_sampled.end());
    std::sort(sampled.begin(), sampled.end());
    sampled.erase(std::unique(sampled.begin(), sampled.end()), sampled.end());
    for (size_t k = 0; k < sampled.size() && faults.size() < 10; ++k) {
      const size_t at = sampled[k];
      for (int bit : {static_cast<int>(k % 8), 7 - static_cast<int>(k % 8)}) {
        reasons.insert(region.why);
        const std::string where = Where(region, at, bit);
        // The map on disk is the one built (each start below rebuilds it): one byte is written over.
        const uint8_t flipped = static_cast<uint8_t>(good[at] ^ (1 << bit));
        const int fd = open(map_path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, &flipped, 1, static_cast<off_t>(at)), 1);
        close(fd);
        Said said;
        if (!Init()) {
          faults.push_back(where + "the start failed: " + said.All_Errors());
          continue;
        }
        const std::vector<std::string> expected = {"Init: pack map " + map_path + " was damaged (" + region.why +
                                                   "); rebuilt.\n"};
        if (said.Errors() != expected) faults.push_back(where + "said: " + said.All_Errors());
        if (Read("pack_map.map") != good) faults.push_back(where + "the map on disk is not the one built");
        for (const writers::PackRecord& record : records) {
          RecordingResource* resource = Get(record.id);
          if (!resource || resource->m_Bytes != record.data) {
            faults.push_back(where + "resource " + writers::Hex8(record.id) + " reads otherwise");
          }
          if (resource) m_Manager.FreeResource(record.id);
        }
        if (said.Errors().size() != 1) faults.push_back(where + "the loads said: " + said.All_Errors());
        m_Manager.Term();
        if (Read("pack_map.map") != good) {
          ASSERT_TRUE(writers::WriteWholeFile(map_path, good));
        }
      }
    }
  }
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(reasons, (std::set<std::string>{kNotAPackMap, kAnotherVersion, kSizesDoNotMatch, kChecksumDoesNotMatch}));
}

// A map carries marks beside its checksum. One written without them (16 zero bytes, by an
// older build), or without its sources' identity, is built again once, without a word, and then
// kept; one built from a listing named damaged is never kept as current, so the start after the
// pack is put back whole with its own older date (a restore, cp -p) builds it again and serves
// every resource.
TEST_F(RezDamageTest, AMapWithoutAChecksumOrFromADamagedListingIsBuiltAgainWithoutAWord) {
  const std::vector<writers::PackRecord> records = Four();
  const Bytes good = Built_Map(records);
  const std::string pack = Path("packed_rezmap_0.pck");
  Bytes without_sources = good;
  std::fill(without_sources.begin() + kRezMapSourcesOffset, without_sources.begin() + kRezMapSourcesOffset + 8,
            uint8_t{0});
  struct Older {
    const char* name;
    Bytes map;
  };
  // Maps older builds wrote: without a checksum, or with one but without their sources' identity.
  for (const Older& older : {Older{"written without a checksum", Without_Checksum(good)},
                             Older{"written without what identifies its sources", Resealed(without_sources)}}) {
    SCOPED_TRACE(older.name);
    ASSERT_TRUE(writers::WriteWholeFile(Path("pack_map.map"), older.map));
    Said said;
    ASSERT_TRUE(Init());
    EXPECT_EQ(said.All_Errors(), "");
    EXPECT_TRUE(Read("pack_map.map") == good);
    Expect_All_Served(records);
    m_Manager.Term();
    int64_t built = 0;
    int64_t kept = 0;
    ASSERT_TRUE(plat::Get_Modification_Time(Path("pack_map.map"), &built));
    ASSERT_TRUE(Init());
    m_Manager.Term();
    ASSERT_TRUE(plat::Get_Modification_Time(Path("pack_map.map"), &kept));
    EXPECT_EQ(kept, built) << "a map with its checksum and its sources' identity is kept";
  }
  {
    SCOPED_TRACE("built from a damaged listing, then the pack put back");
    const Bytes whole = Read("packed_rezmap_0.pck");
    const size_t third = Line_Of("packed_rezmap_0.pck", 0x22000003);
    Patch("packed_rezmap_0.pck", third, "-");
    Touch(pack, -500);  // a damaged copy, newer than the map
    Touch(Path("pack_map.map"), -800);
    for (int start = 0; start < 2; ++start) {
      Said said;
      ASSERT_TRUE(Init());
      const std::string named = "Init: " + pack + " is damaged, so its listing stops early: at line 3 (byte " +
                                std::to_string(third) +
                                ") it holds '-' where the resource id belongs; only the 2 resources listed before "
                                "that can be found.\n";
      EXPECT_EQ(said.Errors(), std::vector<std::string>{named}) << "start " << start;
      EXPECT_EQ(Read("pack_map.map")[8], 3) << "the map says what it was built from";
      m_Manager.Term();
    }
    ASSERT_TRUE(writers::WriteWholeFile(pack, whole));
    Touch(pack, -1000);
    Said said;
    ASSERT_TRUE(Init());
    EXPECT_EQ(said.All_Errors(), "");
    EXPECT_TRUE(Without_Check_Field(Read("pack_map.map")) == Without_Check_Field(good)) << "but the pack's identity";
    Expect_All_Served(records);
  }
}

// In a folder the game cannot write to, a map it used as it stood before maps carried marks
// (one written without a checksum or without what identifies its sources, built from a damaged
// listing, or of a pack since put back) still lets it start: the map built at this start serves
// it, the file stays as it is, and one line says so.
TEST_F(RezDamageTest, AMapThatCannotBeWrittenAgainServesAsBuiltForThisStart) {
  const std::vector<writers::PackRecord> records = Four();
  const Bytes good = Built_Map(records);
  const std::string pack = Path("packed_rezmap_0.pck");
  const Bytes unchecked = Without_Checksum(good);
  Bytes from_damaged = good;
  from_damaged[8] = 3;
  const uLong crc = crc32(crc32(0, from_damaged.data(), 4), from_damaged.data() + 8,
                          static_cast<uInt>(from_damaged.size() - 8));
  for (int i = 0; i < 4; ++i) from_damaged[4 + i] = static_cast<uint8_t>(crc >> (8 * i));
  Bytes without_sources = good;
  std::fill(without_sources.begin() + kRezMapSourcesOffset, without_sources.begin() + kRezMapSourcesOffset + 8,
            uint8_t{0});
  without_sources = Resealed(without_sources);
  struct Case {
    const char* why;
    const Bytes& map;
    bool pack_put_back = false;  // the pack written again in place, with its own date
  };
  const Case cases[] = {{"written without a checksum", unchecked},
                        {"built from a damaged listing", from_damaged},
                        {"written without what identifies its sources", without_sources},
                        {"its sources changed after it was built", good, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(writers::WriteWholeFile(Path("pack_map.map"), c.map));
    if (c.pack_put_back) {
      int64_t date = 0;
      ASSERT_TRUE(plat::Get_Modification_Time(pack, &date));
      Put_Back_In_Place(pack, Read("packed_rezmap_0.pck"), date);
    }
    plat::Inject_Replace_Failure(plat::Replace_Step::Create, EROFS);
    Said said;
    ASSERT_TRUE(Init());
    plat::Inject_Replace_Failure(plat::Replace_Step::None);
    EXPECT_EQ(said.Errors(), std::vector<std::string>{"Init: pack map " + Path("pack_map.map") + " was built again (" +
                                                      c.why + ") but cannot be written; it serves this start only.\n"});
    Expect_All_Served(records);
    m_Manager.Term();
    EXPECT_TRUE(Read("pack_map.map") == c.map);
  }
  // A map that is out of date fails the start there, as it always has.
  Touch(pack, 1000);
  plat::Inject_Replace_Failure(plat::Replace_Step::Create, EROFS);
  EXPECT_FALSE(Init());
  plat::Inject_Replace_Failure(plat::Replace_Step::None);
}

// Where its sources are gone, a map that reads whole is the best there is: one written without
// a checksum still serves; one whose checksum does not match fails the start, naming it.
TEST_F(RezDamageTest, WithoutItsSourcesOnlyAWholeMapIsUsed) {
  Write_Text_Set(0, {Record(0x22000001, 2, "a", Data("a"))});
  ASSERT_TRUE(Init());
  m_Manager.Term();
  const Bytes good = Read("pack_map.map");
  std::filesystem::remove(Path("rezmap_0.ksa"));
  const Bytes unchecked = Without_Checksum(good);
  ASSERT_TRUE(writers::WriteWholeFile(Path("pack_map.map"), unchecked));
  ASSERT_TRUE(Init());
  RecordingResource* served = Get(0x22000001);
  ASSERT_NE(served, nullptr);
  EXPECT_EQ(Text(served->m_Bytes), "a");
  m_Manager.FreeResource(0x22000001);
  m_Manager.Term();

  Bytes flipped = good;
  flipped.back() ^= 0x01;
  ASSERT_TRUE(writers::WriteWholeFile(Path("pack_map.map"), flipped));
  Said said;
  EXPECT_FALSE(Init());
  EXPECT_EQ(said.Errors(), std::vector<std::string>{"Init: pack map " + Path("pack_map.map") +
                                                    " is damaged (its checksum does not match its bytes) and cannot "
                                                    "be rebuilt: no source " + Path("packed_rezmap_0.pck") + ".\n"});
}

// The map's place is kept free for it: a folder there is moved aside, named once, and the map
// built; where it cannot be moved, the start fails saying why.
TEST_F(RezDamageTest, AFolderInTheMapsPlaceIsMovedAsideAndTheMapBuilt) {
  Write_Packed_Set(0, Four());
  const std::string map_path = Path("pack_map.map");
  ASSERT_TRUE(std::filesystem::create_directory(map_path));
  Write_File("pack_map.map/notes.txt", "mine");
  {
    plat::Inject_Move_Aside_Failure(EACCES);
    Said said;
    EXPECT_FALSE(Init());
    plat::Inject_Move_Aside_Failure(0);
    EXPECT_EQ(said.Errors(), std::vector<std::string>{"Init: pack map " + map_path +
                                                      " is damaged (cannot be read: it is a folder, not a regular "
                                                      "file) and cannot be rebuilt: it cannot be moved aside: " +
                                                      std::strerror(EACCES) + ".\n"});
    EXPECT_EQ(Text(Read("pack_map.map/notes.txt")), "mine");
  }
  for (int start = 0; start < 2; ++start) {
    Said said;
    ASSERT_TRUE(Init());
    const std::vector<std::string> first = {"Init: pack map " + map_path +
                                            " cannot be read: it is a folder, not a regular file; moved aside to " +
                                            map_path + ".bad and rebuilt.\n"};
    EXPECT_EQ(said.Errors(), start == 0 ? first : std::vector<std::string>{}) << "start " << start;
    EXPECT_NE(Get(0x22000004), nullptr);
    m_Manager.FreeResource(0x22000004);
    m_Manager.Term();
  }
  EXPECT_EQ(Text(Read("pack_map.map.bad/notes.txt")), "mine");
}

// A map of mode 000 is built again as a file the game can read, named once, and then kept.
TEST_F(RezDamageTest, AMapOfMode000IsBuiltAgainAsAFileTheGameCanRead) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000: the unreadable map is tried as another user only";
  Write_Packed_Set(0, Four());
  ASSERT_TRUE(Init());
  m_Manager.Term();
  const std::string map_path = Path("pack_map.map");
  ASSERT_EQ(chmod(map_path.c_str(), 0), 0);
  for (int start = 0; start < 2; ++start) {
    Said said;
    ASSERT_TRUE(Init());
    const std::vector<std::string> first = {"Init: pack map " + map_path + " cannot be read: " +
                                            std::strerror(EACCES) + "; rebuilt.\n"};
    EXPECT_EQ(said.Errors(), start == 0 ? first : std::vector<std::string>{}) << "start " << start;
    EXPECT_NE(Get(0x22000004), nullptr);
    m_Manager.FreeResource(0x22000004);
    m_Manager.Term();
    struct stat info {};
    ASSERT_EQ(stat(map_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0600, 0600u);
  }
}

// A listing whose files are not there (its folder of resources missing) names the first
// missing file, then once the listing; the other files only in the details.
TEST_F(RezDamageTest, MissingFilesOfAListingAreNamedOnceWithTheListing) {
  Write_Text_Set(0, Four());
  std::filesystem::remove_all(Path("loose0"));
  Said said;
  ASSERT_TRUE(Init());
  for (uint32_t id : {0x22000001u, 0x22000002u, 0x22000003u, 0x22000004u, 0x22000002u}) {
    EXPECT_EQ(Get(id), nullptr) << id;
  }
  const std::vector<std::string> expected = {
      "Allocate_Resource: File (" + m_Root + "loose0/tex/a) not found.\n",
      "Allocate_Resource: " + m_Root + "rezmap_0.ksa lists more files that are not there; each is named under "
      "VORTHANE_DEBUG=1.\n"};
  EXPECT_EQ(said.Errors(), expected);
  for (const char* file : {"mesh/b", "snd/c", "sty/d"}) {
    EXPECT_TRUE(said.In_Details("Allocate_Resource: File (" + m_Root + "loose0/" + file + ") not found.")) << file;
  }
}

// A listing too large for a pack map fails the start naming the listing and what it holds.
TEST_F(RezDamageTest, AListingTooLargeForItsMapFailsTheStartNamingIt) {
  std::string listing;
  for (uint32_t n = 0; n <= 0xFFFF; ++n) {
    listing += writers::TextMapLine((n << 10) | 0x1, writers::AttributeWord(0, 2, 0, 0), "a", "a", 0, false, 0);
  }
  Write_File("rezmap_0.ksa", listing);
  Write_File("a", "x");
  Said said;
  EXPECT_FALSE(Init());
  const std::string why = "cannot build pack map " + m_Root + "pack_map.map: " + m_Root +
                          "rezmap_0.ksa lists more than 65535 resources whose ids end in the same ten bits (0x001), "
                          "more than a pack map can hold";
  EXPECT_EQ(said.Errors(), std::vector<std::string>{"Init: " + why + ".\n"});
  EXPECT_EQ(m_Manager.Init_Failure(), why);

  // A map an older build wrote from a listing that fitted, newer than this one, is not kept in
  // its place: the start fails the same way.
  Fresh_Folder();
  Write_Text_Set(0, {Record(0x22000001, 2, "a", Data("a"))});
  ASSERT_TRUE(Init());
  m_Manager.Term();
  ASSERT_TRUE(writers::WriteWholeFile(Path("pack_map.map"), Without_Checksum(Read("pack_map.map"))));
  Write_File("rezmap_0.ksa", listing);
  Write_File("a", "x");
  Touch(Path("rezmap_0.ksa"), -1000);
  said.Clear();
  EXPECT_FALSE(Init());
  EXPECT_EQ(said.Errors(), std::vector<std::string>{"Init: " + why + ".\n"});
}

// Texture data of one colour: every pixel of every level of every image the same four bytes.
Bytes One_Colour_Texture(uint8_t version, uint16_t side_x, uint16_t side_y, uint32_t colour, uint16_t levels = 1) {
  writers::TextureDataHeader header;
  header.version = version;
  header.width = side_x;
  header.height = side_y;
  header.mip_count = levels;
  const int images = version == writers::kTextureVersionCube ? 6 : 1;
  size_t pixels = 0;
  for (int level = 0; level < levels; ++level) pixels += size_t(side_x >> level) * size_t(side_y >> level);
  // The first pixel's bytes, then the pixels made so far copied after themselves.
  Bytes block(pixels * 4);
  for (size_t i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(colour >> (8 * i));
  for (size_t made = 4; made < block.size(); made *= 2) {
    std::memcpy(block.data() + made, block.data(), std::min(made, block.size() - made));
  }
  return writers::BuildTextureData(header, std::vector<Bytes>(images, block), {});
}

// A RIFF WAVE sound of 16-bit mono samples, all silent.
Bytes Silent_Sound(size_t frames) { return writers::EncodeWavSamples(Bytes(frames * 2, 0), 1, 16, 22050); }

// A silent sound of `frames` frames whose data chunk states `stated` bytes.
Bytes Overstated_Sound(size_t frames, uint32_t stated) {
  Bytes wav = Silent_Sound(frames);
  writers::Patch32(wav, 40, stated);
  return wav;
}

// The same, followed by `after`, in a form that states `form_size` bytes.
Bytes Overstated_Sound_In_Form(size_t frames, uint32_t stated, const Bytes& after, uint32_t form_size) {
  Bytes wav = Overstated_Sound(frames, stated);
  wav.insert(wav.end(), after.begin(), after.end());
  writers::Patch32(wav, 4, form_size);
  return wav;
}

// The loaders the game installs for each kind, on the test's manager.
void Install_Kind_Loaders(CRezMgr& manager) {
  manager.SetTypeHandler(kRezType_RenderStyle, &g_RenderStyleFactory);
  manager.SetTypeHandler(kRezType_Texture, &g_TextureDataFactory);
  manager.SetTypeHandler(kRezType_Sound, &g_Sound_Handler_For_Tests);
  manager.SetTypeHandler(kRezType_RenderObject, &g_RenderableFactory);
}

// A packed file whose listing ends in a zero byte instead of its usual terminator is whole: it
// starts without a word, and a one-colour texture of 4096 x 2048 pixels and a one-colour cube
// map of 1024-pixel faces with eight levels, each compressed to a tiny fraction of its size, load whole.
TEST_F(RezDamageTest, AListingEndingInAZeroByteServesBigOneColourTextures) {
  const uint32_t colour = 0xFF4080C0;
  std::vector<writers::PackRecord> records;  // moved in, not copied from a list: 32 MB and 6 MB
  records.push_back(Record(0x22000001, 2, "tex/wide", One_Colour_Texture(18, 4096, 2048, colour), true));
  records.push_back(Record(0x22000002, 2, "tex/cube", One_Colour_Texture(21, 1024, 1024, colour, 8), true));
  records.push_back(Record(0x22000003, 1, "sty/d", Pattern(300, 4)));
  Write_Packed_Set(0, records);
  const RezRecord first = Record_Of(0x22000001);
  const std::string pck = "packed_rezmap_0.pck";
  ASSERT_EQ(Read(pck).at(first.offset - 1), writers::kPackedMapTerminator);
  Patch(pck, first.offset - 1, std::string(1, '\0'));
  std::filesystem::remove(Path("pack_map.map"));
  Said said;
  ASSERT_TRUE(Init());
  Install_Kind_Loaders(m_Manager);
  auto* wide = static_cast<CTextureData*>(m_Manager.Get_Resource(0x22000001, 2));
  auto* cube = static_cast<CTextureData*>(m_Manager.Get_Resource(0x22000002, 2));
  EXPECT_NE(m_Manager.Get_Resource(0x22000003, 1), nullptr);
  EXPECT_TRUE(said.Errors().empty()) << said.All_Errors();
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(cube, nullptr);
  EXPECT_LT(first.size, 64u * 1024) << "stored in a tiny fraction of its 32 MB";
  EXPECT_EQ(wide->m_pImage->m_Width, 4096);
  EXPECT_EQ(wide->m_pImage->m_Height, 2048);
  EXPECT_EQ(cube->m_pImage->GetImageCount(), 6u);
  // The last pixel of each holds the colour: every byte arrived.
  uint32_t last = 0;
  std::memcpy(&last, wide->m_pImage->GetLevel(0, 0) + (size_t{4096} * 2048 - 1) * 4, 4);
  EXPECT_EQ(last, colour);
  std::memcpy(&last, cube->m_pImage->GetLevel(5, 7) + (size_t{8} * 8 - 1) * 4, 4);
  EXPECT_EQ(last, colour);
  for (uint32_t id : {0x22000001u, 0x22000002u, 0x22000003u}) m_Manager.FreeResource(id);
}

// A compressed record may expand as far as its own kind can hold, whatever its ratio: the
// bound is told by the expanded head (a texture's header and fields, a sound's chunks, a
// style's counts), and a head the loader refuses stops the expansion at once, named with the
// loader's reason. Past the bound (and 1 MB after it) the record is refused, named with it.
TEST_F(RezDamageTest, CompressedRecordsExpandAsFarAsTheirKindCanHold) {
  Bytes small_texture = One_Colour_Texture(18, 64, 64, 0xFF0000FF);
  const size_t small_texture_size = small_texture.size();
  small_texture.resize(small_texture.size() + (4u << 20));
  Bytes small_sound = Silent_Sound(1000);
  const size_t small_sound_size = small_sound.size();
  small_sound.resize(small_sound.size() + (4u << 20));
  Bytes zeros_cut = Compressed_Zeros(36u << 20);
  // Cut short, so that only an expansion stopped at its head can be refused for what it holds.
  zeros_cut.resize(zeros_cut.size() - 16);
  Bytes long_sound;
  ASSERT_TRUE(writers::Compress(Silent_Sound(12u << 20), long_sound));
  auto compress = [](const Bytes& plain) {
    Bytes packed;
    EXPECT_TRUE(writers::Compress(plain, packed));
    return packed;
  };
  // Data chunks (at byte 36) that state more than they hold: 2 GB, more than the compressed
  // bytes can give, and 1000 bytes more than the 20 MB held (more than is kept as it is made).
  const Bytes overstated_sound = compress(Overstated_Sound(10u << 20, 0x80000000u));
  Bytes short_sound;
  ASSERT_TRUE(writers::Compress(Overstated_Sound(10u << 20, (20u << 20) + 1000), short_sound));
  // The 2 GB head in forms whose stated end lies past the samples' stated end: the size some
  // streaming writers leave, and a size that counts a LIST chunk after the samples.
  const Bytes streamed_sound = compress(Overstated_Sound_In_Form(10u << 20, 0x80000000u, {}, 0xFFFFFFF0u));
  const Bytes list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
  const Bytes listed_sound =
      compress(Overstated_Sound_In_Form(10u << 20, 0x80000000u, list, 36 + 0x80000000u + uint32_t(list.size())));
  // Each is refused from its head, before it is expanded.
  auto past_stream = [](const Bytes& stored, uint32_t stated = 0x80000000u) {
    return "in @ was refused: a sound the player cannot read: its \"data\" chunk at byte 36 states " +
           std::to_string(stated) + " bytes where no more than " + std::to_string((stored.size() + 1) * 1032 - 44) +
           " can follow from its " + std::to_string(stored.size()) + " compressed bytes.";
  };
  // A 9 KB sound whose data chunk states more than any resource can hold is named by that chunk
  // too, not by the size of a form it does not have.
  const Bytes boundless_sound = compress(Overstated_Sound(4500, 0xFFFFFFFFu));
  // A form whose stated size is the 0xFFFFFFFF a streaming writer leaves, with honest chunks,
  // loads compressed as it does stored plain: only its chunks say what it needs.
  Bytes streamed_honest = Silent_Sound(4500);
  writers::Patch32(streamed_honest, 4, 0xFFFFFFFFu);
  // The same in 5 MB of noise, whose compressed bytes could give 4 GB: refused at once all the
  // same, not expanded to the most a sound may hold.
  Bytes noisy = Overstated_Sound(2500000, 0xFFFFFFFFu);
  uint32_t noise = 1;
  for (size_t i = 44; i < noisy.size(); ++i) noisy[i] = static_cast<uint8_t>((noise = noise * 214013u + 2531011u) >> 16);
  const Bytes boundless_noisy_sound = compress(noisy);
  writers::TextureDataHeader huge_array;
  huge_array.version = writers::kTextureVersionArray;
  huge_array.width = huge_array.height = 4096;
  huge_array.image_count = 256;
  const uint64_t huge_array_size = 40 + uint64_t{256} * 4096 * 4096 * 4;
  const std::string allowance = " and 1048576 bytes after them; refused.";
  // A sound the player reads whose 17-byte format chunk ends at the form's stated end, with no pad
  // byte after it, and whose samples hold the look of a chunk's header at sample byte 3.
  const std::string odd_format_sound =
      std::string("RIFF\x1D\0\0\0WAVEfmt \x11\0\0\0\x01\0\x01\0\x40\x1F\0\0\x80\x3E\0\0\x02\0\x10\0\0data", 41) +
      std::string("\0\x01\0\0", 4) + std::string(3, '\0') + std::string("data\xFF\xFF\xFF\x7F", 8) +
      std::string(245, '\0');
  ASSERT_EQ(odd_format_sound.size(), 301u);
  struct Case {
    const char* name;
    uint8_t type;
    Bytes stored;
    bool loads;
    std::string said;  // "@" stands for the resource's file
  };
  const Case cases[] = {
      {"long near-silent sound", 3, long_sound, true, ""},
      {"sound whose odd format chunk ends at its form's end", 3, compress(Data(odd_format_sound)), true, ""},
      {"sound in a form of the size a streaming writer leaves", 3, compress(streamed_honest), true, ""},
      {"sound of zeros", 3, zeros_cut, false,
       "in @ was refused: a sound the player cannot read: it does not begin with \"RIFF\", a size and \"WAVE\"."},
      {"sound whose head states more samples than its stream can give", 3, overstated_sound, false,
       past_stream(overstated_sound)},
      {"the same in a form of the size a streaming writer leaves", 3, streamed_sound, false,
       past_stream(streamed_sound)},
      {"the same in a form that counts a LIST chunk after the samples", 3, listed_sound, false,
       past_stream(listed_sound)},
      {"sound whose head states more samples than it holds", 3, short_sound, false,
       "in @ was refused: a sound the player cannot read: its \"data\" chunk at byte 36 states 20972520 bytes "
       "where 20971520 follow."},
      {"sound running past its chunks", 3, compress(small_sound), false,
       "in @ expands past " + std::to_string(small_sound_size + (1u << 20)) + " bytes, more than its RIFF WAVE sound (" +
           std::to_string(small_sound_size) + " bytes)" + allowance},
      {"texture of zeros", 2, Compressed_Zeros(40u << 20), false,
       "in @ was refused: texture data of unknown version 0 (18, 21 or 23)."},
      {"texture running past its pixels", 2, compress(small_texture), false,
       "in @ expands past " + std::to_string(small_texture_size + (1u << 20)) +
           " bytes, more than its texture data of 64 x 64 pixels in format 1, 1 level(s) of 1 image(s) (" +
           std::to_string(small_texture_size) + " bytes)" + allowance},
      {"texture array larger than a resource can hold", 2, compress(writers::BuildTextureData(huge_array, {}, {})),
       false,
       "in @ was refused: texture data of 4096 x 4096 pixels in format 1, 1 level(s) of 256 image(s) (" +
           std::to_string(huge_array_size) + " bytes) is more than the 4294967295 bytes a resource can hold."},
      {"render style of zeros", 1, Compressed_Zeros(4u << 20), false,
       "in @ expands past 1048596 bytes, more than its render style header of another kind" + allowance},
      {"renderable of zeros", 4, Compressed_Zeros(4u << 20), false,
       "in @ was refused: renderable of unknown kind 0 (4 rigid or 5 skinned)."},
      {"sound whose head states more samples than a resource can hold", 3, boundless_sound, false,
       past_stream(boundless_sound, 0xFFFFFFFFu)},
      {"the same stored in more bytes than could give 4 GB", 3, boundless_noisy_sound, false,
       "in @ was refused: a sound the player cannot read: its \"data\" chunk at byte 36 states 4294967295 bytes "
       "where no more than 4294967251 can follow in a resource."},
  };
  const uint32_t first_id = 0x22000010;
  std::string listing;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "z" + std::to_string(i);
    ASSERT_TRUE(writers::WriteWholeFile(Path(name), cases[i].stored));
    listing += writers::TextMapLine(first_id + i, writers::AttributeWord(1, cases[i].type, 0, 0), name, name, 0,
                                    false, 0);
  }
  Write_File("rezmap_0.ksa", listing);
  Said said;
  ASSERT_TRUE(Init());
  Install_Kind_Loaders(m_Manager);
  int refused = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    said.Clear();
    CRezResource* resource = m_Manager.Get_Resource(first_id + i, 0);
    EXPECT_EQ(resource != nullptr, c.loads);
    if (c.loads) {
      EXPECT_TRUE(said.Errors().empty()) << said.All_Errors();
    } else {
      // The listing's first file whose bytes are refused is named on stderr; the second only in
      // the details, with one line saying that the listing lists more; the others only there.
      ++refused;
      std::string expected = c.said;
      expected.replace(expected.find('@'), 1, Path("z" + std::to_string(i)));
      EXPECT_TRUE(said.In_Details(expected)) << expected << "\nsaid:\n" << said.All_Errors();
      const std::vector<std::string> errors = said.Errors();
      if (refused == 1) {
        EXPECT_EQ(said.Errors_With(expected), 1u) << expected << "\nsaid:\n" << said.All_Errors();
        EXPECT_EQ(errors.size(), 1u) << said.All_Errors();
      } else if (refused == 2) {
        EXPECT_EQ(errors, std::vector<std::string>{"Allocate_Resource: " + m_Root +
                                                   "rezmap_0.ksa lists more resources whose bytes are refused; each "
                                                   "is named under VORTHANE_DEBUG=1.\n"});
      } else {
        EXPECT_TRUE(errors.empty()) << said.All_Errors();
      }
    }
    m_Manager.FreeResource(first_id + i);
  }
}

// A loader that runs out of memory refuses nothing: what it needed the memory for is named
// once, the id is not taken for refused, and once the memory is there it loads.
TEST_F(RezDamageTest, ALoaderThatRunsOutOfMemoryLoadsWhenTheMemoryIsThere) {
  Write_Packed_Set(0, {Record(0x22000001, 3, "snd/a", Silent_Sound(4000)),
                       Record(0x22000002, 2, "tex/b", One_Colour_Texture(18, 64, 64, 0xFF0000FF))});
  const struct {
    uint32_t id;
    const char* what;
  } cases[] = {{0x22000001, "its 8044 bytes"}, {0x22000002, "its 16384 bytes of pixels"}};
  Said said;
  ASSERT_TRUE(Init());
  Install_Kind_Loaders(m_Manager);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    said.Clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
      Counted_Alloc_Limit(4000);
      EXPECT_EQ(m_Manager.Get_Resource(c.id, 0), nullptr);
      Counted_Alloc_Limit(SIZE_MAX);
    }
    EXPECT_FALSE(m_Manager.Bytes_Refused(c.id));
    Expect_Named_Once_For_Memory(said, c.id, c.what);
    EXPECT_NE(m_Manager.Get_Resource(c.id, 0), nullptr);
    m_Manager.FreeResource(c.id);
  }
}

// Where memory for the object a kind's handler makes runs out, the resource is not loaded and is
// named as a loader that runs out is, with the object's size; nothing is taken for refused, and
// asked for again once the memory is there, it loads. Each handler the game installs that needs
// no device (a renderable's needs one: its case is with the render tests).
TEST_F(RezDamageTest, AnObjectItsHandlerCannotMakeForWantOfMemoryIsNamedAndLoadsWhenAskedAgain) {
  Write_Packed_Set(0, {Record(0x22000001, 1, "sty/a", Pattern(300, 4)),
                       Record(0x22000002, 2, "tex/b", One_Colour_Texture(18, 8, 8, 0xFF0000FF)),
                       Record(0x22000003, 3, "snd/c", Silent_Sound(100))});
  const struct {
    uint32_t id;
    uint32_t type;
    std::string what;
  } cases[] = {
      {0x22000001, kRezType_RenderStyle, "its " + std::to_string(sizeof(CD3DRenderStyle)) + "-byte render style"},
      {0x22000002, kRezType_Texture, "its " + std::to_string(sizeof(CTextureData)) + "-byte texture"},
      {0x22000003, kRezType_Sound, "its " + std::to_string(sizeof(CSoundSample)) + "-byte sample"},
  };
  Said said;
  ASSERT_TRUE(Init());
  Install_Kind_Loaders(m_Manager);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    said.Clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
      Counted_Alloc_Fail_Nth(1);  // the first allocation of a request is its object
      EXPECT_EQ(m_Manager.Get_Resource(c.id, c.type), nullptr);
      EXPECT_FALSE(Counted_Alloc_Nth_Pending());
      Counted_Alloc_Fail_Nth(0);
    }
    EXPECT_EQ(m_Manager.Find_Loaded(c.id), nullptr);
    EXPECT_FALSE(m_Manager.Bytes_Refused(c.id));
    Expect_Named_Once_For_Memory(said, c.id, c.what);
    CRezResource* loaded = m_Manager.Get_Resource(c.id, c.type);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Type, c.type);
    m_Manager.FreeResource(c.id);
  }
}

// What the start cannot do without, the manager's buffers and the prefetch loader's pools, is
// named where memory for it runs out: the start fails saying so, not as if the content could
// not be opened, and once the memory is there it starts.
TEST_F(RezDamageTest, AStartWhoseBuffersCannotBeHadSaysMemoryRanOut) {
  Write_Packed_Set(0, Four());
  const struct {
    const char* name;
    size_t largest_block;
    int loader_thread;
    std::string words;
  } cases[] = {
      {"prefetch buffer", 249999, 0, "memory ran out for the resource manager's 250000-byte prefetch buffer"},
      {"decompression buffer", 999999, 0,
       "memory ran out for the resource manager's 1000000-byte decompression buffer"},
      {"loader's pool", 4194303, 1, "memory ran out for the prefetch loader's 4194304-byte pool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RezMgr_Run_Prefetch_LoaderThread.Value = c.loader_thread;
    Said said;
    Counted_Alloc_Limit(c.largest_block);
    const bool started = Init();
    Counted_Alloc_Limit(SIZE_MAX);
    EXPECT_FALSE(started);
    EXPECT_EQ(m_Manager.Init_Failure(), c.words);
    EXPECT_EQ(said.Errors(), std::vector<std::string>{"Init: " + c.words + ".\n"});
    ASSERT_TRUE(Init());
    EXPECT_TRUE(m_Manager.Init_Failure().empty());
    m_Manager.Term();
  }
}

// Where memory runs out while a compressed record is expanded, nothing is refused either,
// wherever it runs out: the compressed bytes read to be expanded, zlib's state, the piece the
// expansion inflates through, the bytes it expands to. What memory ran out for is named once,
// the id is not taken for refused, and once the memory is there it loads.
TEST_F(RezDamageTest, AnExpansionThatRunsOutOfMemoryLoadsWhenTheMemoryIsThere) {
  // Noise does not compress: its compressed bytes are more than the 250000 the read buffer
  // starts with. The long silence expands past the 1000000 the expansion buffer starts with.
  std::vector<int16_t> noise(150000);
  uint32_t state = 7;
  for (int16_t& sample : noise) sample = static_cast<int16_t>((state = state * 214013u + 2531011u) >> 16);
  constexpr uint32_t kNoise = 0x22000001, kShort = 0x22000002, kLong = 0x22000003;
  Write_Packed_Set(0, {Record(kNoise, 3, "snd/noise", writers::EncodeWav(noise, 1, 22050), true),
                       Record(kShort, 3, "snd/short", Silent_Sound(4000), true),
                       Record(kLong, 3, "snd/long", Silent_Sound(600000), true)});
  Said said;
  ASSERT_TRUE(Init());
  const uint32_t noise_stored = Record_Of(kNoise).size;
  const uint32_t short_stored = Record_Of(kShort).size;
  ASSERT_GT(noise_stored, 250000u);
  struct Case {
    const char* name;
    uint32_t id;
    size_t new_limit;      // the largest block operator new gives
    size_t counted_limit;  // the largest counted block
    std::string what;
  };
  const Case cases[] = {
      {"the compressed bytes", kNoise, SIZE_MAX, 400000, "its " + std::to_string(noise_stored) + " compressed bytes"},
      {"zlib's state", kShort, SIZE_MAX, 7000,
       "the expansion of its " + std::to_string(short_stored) + " compressed bytes"},
      {"the piece", kShort, 200000, SIZE_MAX, "a 262144-byte piece of its expansion"},
      {"the expanded bytes", kLong, SIZE_MAX, 1500000, "its expansion to 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh start: the manager keeps a piece from one expansion to the next.
    m_Manager.Term();
    ASSERT_TRUE(Init());
    Install_Kind_Loaders(m_Manager);
    said.Clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
      CRezResource* resource = nullptr;
      {
        New_Limit limit(c.new_limit);
        Counted_Alloc_Limit(c.counted_limit);
        resource = m_Manager.Get_Resource(c.id, 0);
        Counted_Alloc_Limit(SIZE_MAX);
      }
      EXPECT_EQ(resource, nullptr);
    }
    EXPECT_FALSE(m_Manager.Bytes_Refused(c.id));
    Expect_Named_Once_For_Memory(said, c.id, c.what);
    EXPECT_NE(m_Manager.Get_Resource(c.id, 0), nullptr);
    m_Manager.FreeResource(c.id);
  }
}

// A FIFO in place of a content file is refused at once (a test that waits on it fails after
// the guard's limit instead of hanging), with one line naming it; the start goes on as it does
// without the file.
TEST_F(RezDamageTest, AFifoInPlaceOfAContentFileIsRefusedAtOnceAndNamed) {
  struct Case {
    const char* name;
    const char* fifo;
    bool text_set;  // a text-map set is written first
    bool starts;
    uint32_t asked;  // requested after the start; 0 for none
    bool served;
    std::string said;  // "@" stands for the root
  };
  const Case cases[] = {
      {"pack map", "pack_map.map", true, true, 0x22000001, true,
       "Init: pack map @pack_map.map cannot be read: it is a FIFO, not a regular file; rebuil"},
      {"packed file beside a text map", "packed_rezmap_0.pck", true, true, 0x22000001, true,
       "Build_Pack_Map: @packed_rezmap_0.pck was not opened: it is a FIFO, not a regular file; it is not used."},
      {"packed file alone", "packed_rezmap_0.pck", false, false, 0, false,
       "Init: cannot build pack map @pack_map.map: no source: @packed_rezmap_0.pck was not opened: it is a FIFO, not "
       "a regular file."},
      {"text map alone", "rezmap_0.ksa", false, false, 0, false,
       "no source: @rezmap_0.ksa was not opened: it is a FIFO, not a regular file."},
      {"second set's packed file", "packed_rezmap_1.pck", true, true, 0x22000001, true,
       "Init: @packed_rezmap_1.pck was not opened: it is a FIFO, not a regular file; it is not used."},
      {"a resource's file", "loose0/mesh/b", true, true, 0x22000002, false,
       "Allocate_Resource: File (@loose0/mesh/b) was not opened: it is a FIFO, not a regular file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.text_set) Write_Text_Set(0, Four());
    const std::string fifo = Path(c.fifo);
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Said said;
    bool started = false;
    CRezResource* served = nullptr;
    EXPECT_TRUE(vt_test::Returns_Without_Waiting(fifo, [&] {
      started = Init();
      if (started && c.asked) served = m_Manager.Get_Resource(c.asked, 0);
    }));
    EXPECT_EQ(started, c.starts);
    EXPECT_EQ(served != nullptr, c.served);
    std::string expected = c.said;
    for (size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, m_Root);
    EXPECT_EQ(said.Errors_With(expected), 1u) << "said:\n" << said.All_Errors();
    EXPECT_EQ(said.Errors_With(c.fifo), 1u) << "one line names it\n" << said.All_Errors();
    if (served) m_Manager.FreeResource(c.asked);
    Fresh_Folder();
  }
}

TEST_F(RezDamageTest, ARawFileThatIsAFifoIsRefusedAtOnceAndNamed) {
  Write_Text_Set(0, {Record(0x22000001, 0, "worlds/w", Data("world")), Record(0x22000002, 0, "tracks/t", Data("t"))});
  ASSERT_TRUE(Init());
  const std::string fifo = Path("loose0/tracks/t");
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Said said;
  CFileStream* stream = reinterpret_cast<CFileStream*>(1);
  EXPECT_TRUE(vt_test::Returns_Without_Waiting(fifo, [&] { stream = m_Manager.OpenRawFile(0x22000002); }));
  EXPECT_EQ(stream, nullptr);
  ASSERT_EQ(said.Errors().size(), 1u) << said.All_Errors();
  EXPECT_EQ(said.Errors_With("OpenRawFile: File (" + fifo + ") was not opened: it is a FIFO, not a regular file."), 1u)
      << said.All_Errors();
  CFileStream* world = m_Manager.OpenRawFile(0x22000001);
  ASSERT_NE(world, nullptr);
  m_Manager.CloseRawFile(world);
}

// A compressed record too short for its kind's head is judged on the bytes it expanded, never
// on what an earlier, larger record of another kind left in the expansion buffer, and a record
// stored plain on its own bytes, never on the record after it: both forms of the same bytes give
// the same outcome.
TEST_F(RezDamageTest, ARecordShorterThanItsKindsHeadIsJudgedOnItsOwnBytes) {
  const Bytes texture = One_Colour_Texture(18, 64, 64, 0xFF102030);
  const Bytes sound = Silent_Sound(4000);
  const Bytes style = writers::WriteRenderStyle({});
  const Bytes cut_texture(texture.begin(), texture.begin() + 25);  // the header and part of the fields
  const Bytes cut_pixels(texture.begin(), texture.end() - 100);     // its last 100 bytes of pixels missing
  const Bytes cut_sound(sound.begin(), sound.begin() + 20);        // "RIFF", its size, "WAVE", part of "fmt "
  const Bytes cut_style(style.begin(), style.begin() + 10);
  const Bytes cut_renderable(22, 0);                                // the header and half the kind
  struct Case {
    const char* name;
    uint8_t type;
    Bytes bytes;
    std::string outcome;  // why it is refused, or "loaded"
  };
  const Case cases[] = {
      {"texture of no bytes", 2, {}, "texture data shorter than its header"},
      {"texture of one byte", 2, {18}, "texture data shorter than its header"},
      {"texture cut in its fields", 2, cut_texture, "texture data shorter than its fields"},
      {"texture cut in its pixels", 2, cut_pixels,
       "texture data whose 64 x 64 pixels need 16384 bytes where " + std::to_string(16384 - 100) + " follow"},
      {"sound of no bytes", 3, {}, "a sound of no bytes"},
      {"sound of one byte", 3, {'R'}, "loaded"},
      {"sound cut in its head", 3, cut_sound, "loaded"},
      {"style of no bytes", 1, {}, "loaded"},
      {"style of one byte", 1, {5}, "loaded"},
      {"style cut in its head", 1, cut_style, "loaded"},
      {"renderable of no bytes", 4, {}, "renderable shorter than its header and kind"},
      {"renderable of one byte", 4, {0}, "renderable shorter than its header and kind"},
      {"renderable cut in its head", 4, cut_renderable, "renderable shorter than its header and kind"},
  };
  // Larger records of other kinds, loaded just before: a sound (its "R" was read as a texture's
  // version) and, before a sound, a texture.
  constexpr uint32_t kBigSound = 0x22000001;
  constexpr uint32_t kBigTexture = 0x22000002;
  constexpr uint32_t kPacked = 0x22000100;  // + the case's number
  constexpr uint32_t kPlain = 0x22000200;
  std::vector<writers::PackRecord> records = {Record(kBigSound, 3, "big/sound", Silent_Sound(30000), true),
                                              Record(kBigTexture, 2, "big/texture", texture, true)};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = std::to_string(i);
    records.push_back(Record(kPacked + i, cases[i].type, "packed/" + name, cases[i].bytes, true));
    records.push_back(Record(kPlain + i, cases[i].type, "plain/" + name, cases[i].bytes, false));
  }
  Write_Packed_Set(0, records);
  Said said;
  ASSERT_TRUE(Init());
  Install_Kind_Loaders(m_Manager);
  auto outcome = [&](uint32_t id) {
    CRezResource* resource = m_Manager.Get_Resource(id, 0);
    m_Manager.FreeResource(id);
    return resource ? std::string("loaded") : said.Refusal_Of(id);
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const uint32_t before = c.type == 3 ? kBigTexture : kBigSound;
    ASSERT_NE(m_Manager.Get_Resource(before, 0), nullptr);
    m_Manager.FreeResource(before);
    EXPECT_EQ(outcome(kPacked + i), c.outcome) << "compressed";
    EXPECT_EQ(outcome(kPlain + i), c.outcome) << "stored plain";
  }
}

// A large expansion gives its buffer back after its load; the buffer of ordinary loads is kept
// from one load to the next.
TEST_F(RezDamageTest, AHugeExpansionGivesItsBufferBackAfterItsLoad) {
  Write_Packed_Set(0, {Record(0x22000001, 3, "snd/long", Silent_Sound(24u << 20), true),
                       Record(0x22000002, 2, "tex/small", One_Colour_Texture(18, 256, 256, 0xFF00FF00), true)});
  ASSERT_TRUE(Init());
  Install_Kind_Loaders(m_Manager);
  ASSERT_NE(m_Manager.Get_Resource(0x22000002, 0), nullptr);
  const uint64_t ordinary = m_Manager.Load_Buffer_Bytes();
  ASSERT_NE(m_Manager.Get_Resource(0x22000001, 0), nullptr);
  EXPECT_LE(m_Manager.Load_Buffer_Bytes(), ordinary) << "the 48 MB expansion's buffer was given back";
  m_Manager.FreeResource(0x22000002);
  ASSERT_NE(m_Manager.Get_Resource(0x22000002, 0), nullptr);
  EXPECT_EQ(m_Manager.Load_Buffer_Bytes(), ordinary);
  for (uint32_t id : {0x22000001u, 0x22000002u}) m_Manager.FreeResource(id);
}

// Records a listing leaves out of its map (an unknown type, a path of eleven components) are
// named with the listing once: at every start, since a map built from such a listing is built
// again at each, or, where a map kept as current meets them, with the first of them asked for.
// Their ids are then only details.
TEST_F(RezDamageTest, IdsAListingLeftOutAreNamedWithTheListingOnce) {
  const std::string listing =
      writers::TextMapLine(0x22000001, writers::AttributeWord(0, 9, 0, 0), "a", "a", 0, false, 0) +
      writers::TextMapLine(0x22000002, writers::AttributeWord(0, 2, 0, 0), "b", "1/2/3/4/5/6/7/8/9/10/b", 0, false, 0) +
      writers::TextMapLine(0x22000003, writers::AttributeWord(0, 2, 0, 0), "c", "c", 0, false, 0);
  Write_File("rezmap_0.ksa", listing);
  Write_File("c", "texture bytes");
  const std::string unknown_type = "rezmap_0.ksa: Resource ID (22000001): unknown type 9 (0 to 4); left out.\n";
  const std::string long_path = "rezmap_0.ksa: Resource ID (22000002): path has more than 10 components";
  for (const char* start : {"map built at this start", "map built at an earlier start", "map kept as current"}) {
    SCOPED_TRACE(start);
    const bool map_built_before = std::string(start) == "map kept as current";
    if (map_built_before) Keep_Map();
    Said said;
    ASSERT_TRUE(Init());
    for (uint32_t id : {0x22000002u, 0x22000001u, 0x22000002u}) EXPECT_EQ(Get(id), nullptr) << id;
    EXPECT_NE(Get(0x22000003), nullptr);
    std::vector<std::string> errors = said.Errors();
    // The build names them, or else the first asked for: one with its reason, then the count.
    const std::string who = map_built_before ? "Get_Resource: " : "Build_Pack_Map: ";
    ASSERT_EQ(errors.size(), 2u) << said.All_Errors();
    if (map_built_before) {
      EXPECT_EQ(errors[0].rfind(who + m_Root + long_path, 0), 0u) << errors[0];
      EXPECT_TRUE(said.In_Details(who + m_Root + unknown_type));
    } else {
      EXPECT_EQ(errors[0], who + m_Root + unknown_type);
    }
    EXPECT_EQ(errors[1],
              who + m_Root + "rezmap_0.ksa: 2 records are left out in all (each is named under VORTHANE_DEBUG=1).\n");
    for (const char* id : {"22000001", "22000002"}) {
      EXPECT_TRUE(said.In_Details(std::string("Get_Resource: Resource ID (") + id + ") not found.")) << id;
    }
    m_Manager.FreeResource(0x22000003);
    m_Manager.Term();
  }
}

// A listing whose resources share a trouble (its records lie past the ends of their files, or
// the loaders refuse their bytes) names the first such resource, then once that the listing
// lists more; the others only in the details. Resources in one packed file are counted alike.
TEST_F(RezDamageTest, AListingWhoseResourcesShareATroubleIsNamedOnce) {
  struct Case {
    const char* name;
    bool packed;
    std::function<void()> damage;
    std::string first;  // how the first line begins ("@" stands for the root)
    std::string more;
    std::vector<std::string> details;  // one for each other resource
  };
  const std::string pck = "packed_rezmap_0.pck";
  const Case cases[] = {
      {"records past the ends of their files", false,
       [&] {
         std::string listing = Text(Read("rezmap_0.ksa"));
         for (size_t at = 0; (at = listing.find(" 00000000", at)) != std::string::npos;) {
           listing.replace(at, 9, " 00100000");
         }
         Write_File("rezmap_0.ksa", listing);
       },
       "Allocate_Resource: Resource ID (22000001) lies past the end of its file @loose0/tex/a: it starts at byte "
       "1048576",
       "resources that lie past the end of their files",
       {"lies past the end of its file @loose0/mesh/b", "lies past the end of its file @loose0/snd/c",
        "lies past the end of its file @loose0/sty/d"}},
      {"bytes the loaders refuse", false,
       [&] {
         for (const char* file : {"tex/a", "mesh/b", "snd/c", "sty/d"}) Write_File(std::string("loose0/") + file, "bad");
       },
       "Allocate_Resource: Resource ID (22000001) does not expand (zlib error -3): its compressed data in "
       "@loose0/tex/a is damaged.",
       "resources whose bytes are refused", {"@loose0/mesh/b", "@loose0/snd/c", "@loose0/sty/d"}},
      {"bytes the loaders refuse, in one packed file", true,
       [&] {
         std::vector<RezRecord> records;
         for (uint32_t id : {0x22000001u, 0x22000002u, 0x22000003u, 0x22000004u}) records.push_back(Record_Of(id));
         for (const RezRecord& record : records) Patch(pck, record.offset, "bad");
       },
       "Allocate_Resource: Resource ID (22000001) does not expand (zlib error -3): its compressed data in "
       "@packed_rezmap_0.pck is damaged.",
       "resources whose bytes are refused",
       {"Resource ID (22000002) in @packed_rezmap_0.pck was refused", "Resource ID (22000003) does not expand",
        "Resource ID (22000004) in @packed_rezmap_0.pck was refused"}},
  };
  PickyHandler picky;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.packed) {
      Write_Packed_Set(0, Four());
    } else {
      Write_Text_Set(0, Four());
    }
    c.damage();
    Said said;
    ASSERT_TRUE(m_Manager.Init(m_Root.c_str()));
    for (uint32_t type = 1; type < kRezTypeCount; ++type) m_Manager.SetTypeHandler(type, &picky);
    for (uint32_t id : {0x22000001u, 0x22000002u, 0x22000003u, 0x22000004u, 0x22000003u}) {
      EXPECT_EQ(m_Manager.Get_Resource(id, 0), nullptr) << id;
    }
    auto rooted = [&](std::string text) {
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, m_Root);
      return text;
    };
    const std::vector<std::string> errors = said.Errors();
    ASSERT_EQ(errors.size(), 2u) << said.All_Errors();
    EXPECT_EQ(errors[0].rfind(rooted(c.first), 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "Allocate_Resource: " + m_Root + (c.packed ? pck : "rezmap_0.ksa") + " lists more " +
                             c.more + "; each is named under VORTHANE_DEBUG=1.\n");
    for (const std::string& detail : c.details) EXPECT_TRUE(said.In_Details(rooted(detail))) << detail;
    Fresh_Folder();
  }
}

// The map serves only the very sources it was built from. A pack (or text map) damaged, started
// on, then put back whole in place, with its own older date or with the damaged copy's date and
// size (as a disk fault leaves them), is read again at the next start: nothing is said and every
// id reads byte for byte as the whole pack gives it. The forms: records the listing names and
// leaves out, and changes that read whole and silent.
TEST_F(RezDamageTest, ASourcePutBackWholeIsReadAgainWhateverItsDate) {
  const std::vector<writers::PackRecord> records = Four();
  struct Form {
    const char* name;
    bool packed;
    // The damaged listing made from the whole one; `third` and `second` are where the lines of
    // 22000003 and 22000002 begin.
    std::function<std::string(std::string listing, size_t third, size_t second)> damage;
  };
  auto over = [](std::string listing, size_t at, const std::string& text) {
    return listing.replace(at, text.size(), text);
  };
  // The offset field of the line that begins at `line`: after the quoted name and path.
  auto offset_at = [](const std::string& listing, size_t line) {
    size_t at = line;
    for (int quote = 0; quote < 4; ++quote) at = listing.find('"', at) + 1;
    return at + 1;
  };
  const Form forms[] = {
      {"an unknown type digit", true, [&](std::string l, size_t third, size_t) { return over(l, third + 12, "9"); }},
      {"a size that needs a size reader", true,
       [&](std::string l, size_t third, size_t) { return over(l, third + 10, "3"); }},
      {"an own offset inside the listing", true,
       [&](std::string l, size_t third, size_t) { return over(l, offset_at(l, third), "00000010"); }},
      {"a path over the limits", false,
       [&](std::string l, size_t third, size_t) {
         const size_t path = l.find('"', l.find('"', l.find('"', third) + 1) + 1);
         const size_t end = l.find('"', path + 1);
         return l.replace(path + 1, end - path - 1, "a/b/c/d/e/f/g/h/i/j/k");
       }},
      {"an id's last digit changed", true, [&](std::string l, size_t third, size_t) { return over(l, third + 7, "e"); }},
      {"a '#' over a line's first byte", true,
       [&](std::string l, size_t third, size_t) { return over(l, third, "#"); }},
      {"an offset digit of a record not loaded", true,
       [&](std::string l, size_t, size_t second) {
         const size_t last = offset_at(l, second) + 7;
         return over(l, last, l[last] == '0' ? "1" : "0");
       }},
      {"a text map's id changed", false,
       [&](std::string l, size_t third, size_t) { return over(l, third + 7, "e"); }},
  };
  for (const Form& form : forms) {
    for (bool damaged_copy_dated_as_whole : {false, true}) {
      SCOPED_TRACE(std::string(form.name) + (damaged_copy_dated_as_whole ? ", the damaged copy dated as the whole"
                                                                         : ", the damaged copy newer"));
      const std::string listing_name = form.packed ? "packed_rezmap_0.pck" : "rezmap_0.ksa";
      const std::string listing = Path(listing_name);
      if (form.packed) {
        Write_Packed_Set(0, records);
      } else {
        Write_Text_Set(0, records);
      }
      Touch(listing, -1000);
      const Bytes whole = Read(listing_name);
      int64_t whole_time = 0;
      ASSERT_TRUE(plat::Get_Modification_Time(listing, &whole_time));
      const std::string text = Text(whole);
      const Bytes damaged = Data(form.damage(text, Line_Of(listing_name, 0x22000003), Line_Of(listing_name, 0x22000002)));
      ASSERT_TRUE(damaged != whole);
      Put_Back_In_Place(listing, damaged, damaged_copy_dated_as_whole ? whole_time : whole_time + 500'000'000'000);
      ASSERT_TRUE(Init());
      m_Manager.Term();
      Put_Back_In_Place(listing, whole, whole_time);
      Said said;
      ASSERT_TRUE(Init());
      EXPECT_EQ(said.All_Errors(), "");
      Expect_All_Served(records);
      Fresh_Folder();
    }
  }
}

// A different valid pack or text map put back with an older date is read, not the map of the
// one before.
TEST_F(RezDamageTest, AMapIsBuiltAgainForOtherSourcesWithoutAWord) {
  std::vector<writers::PackRecord> other = Four();
  other[1].data = Pattern(2500, 9);  // laid out anew: every later record moves
  other.push_back(Record(0x220000dd, 2, "tex/e", Pattern(700, 5)));
  for (bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "packed set" : "text set");
    const std::string listing = Path(packed ? "packed_rezmap_0.pck" : "rezmap_0.ksa");
    auto write = [&](const std::vector<writers::PackRecord>& records) {
      if (packed) {
        Write_Packed_Set(0, records);
      } else {
        Write_Text_Set(0, records);
      }
    };
    write(Four());
    ASSERT_TRUE(Init());
    m_Manager.Term();
    write(other);
    Touch(listing, -1000);
    Said said;
    ASSERT_TRUE(Init());
    EXPECT_EQ(said.All_Errors(), "");
    Expect_All_Served(other);
    m_Manager.Term();
    Fresh_Folder();
  }
}


// A start killed while it wrote the map left its temporary file: the next start removes it, and
// only names of that form ("pack_map.map.tmp.x.dat" is the user's).
TEST_F(RezDamageTest, AStartRemovesTheTemporaryMapFilesAKilledStartLeft) {
  Write_Packed_Set(0, Four());
  Write_File("pack_map.map.tmp.AbC123", "half a map");
  Write_File("pack_map_1.map.tmp.zz99Qx", "");
  Write_File("pack_map.map.tmp.x.dat", "mine");
  ASSERT_TRUE(Init());
  m_Manager.Term();
  EXPECT_FALSE(std::filesystem::exists(Path("pack_map.map.tmp.AbC123")));
  EXPECT_TRUE(std::filesystem::exists(Path("pack_map_1.map.tmp.zz99Qx"))) << "set 1 is not there";
  EXPECT_EQ(Text(Read("pack_map.map.tmp.x.dat")), "mine");
  // A map kept as current still has its leftovers removed.
  Write_File("pack_map.map.tmp.Q1w2E3", "");
  ASSERT_TRUE(Init());
  EXPECT_FALSE(std::filesystem::exists(Path("pack_map.map.tmp.Q1w2E3")));
}

// What stands in the map's place is named whatever its date, and a map that cannot be written
// says why in the system's words.
TEST_F(RezDamageTest, TheMapsLinesSayWhatStandsThereAndWhyItCannotBeWritten) {
  Write_Packed_Set(0, Four());
  const std::string map_path = Path("pack_map.map");
  {
    SCOPED_TRACE("a folder older than the packs");
    ASSERT_TRUE(std::filesystem::create_directory(map_path));
    Touch(map_path, -5000);
    Said said;
    ASSERT_TRUE(Init());
    EXPECT_EQ(said.Errors(), std::vector<std::string>{"Init: pack map " + map_path +
                                                      " cannot be read: it is a folder, not a regular file; moved "
                                                      "aside to " + map_path + ".bad and rebuilt.\n"});
    m_Manager.Term();
  }
  {
    SCOPED_TRACE("a FIFO older than the packs");
    std::filesystem::remove(map_path);
    ASSERT_EQ(mkfifo(map_path.c_str(), 0600), 0);
    Touch(map_path, -5000);
    Said said;
    ASSERT_TRUE(vt_test::Returns_Without_Waiting(map_path, [&] { ASSERT_TRUE(Init()); }));
    EXPECT_EQ(said.Errors(), std::vector<std::string>{"Init: pack map " + map_path +
                                                      " cannot be read: it is a FIFO, not a regular file; rebuilt.\n"});
    m_Manager.Term();
  }
  struct Case {
    const char* name;
    int error;
  };
  for (const Case& c : {Case{"a full disk", ENOSPC}, Case{"a read-only folder", EROFS}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(map_path);
    plat::Inject_Replace_Failure(plat::Replace_Step::Create, c.error);
    Said said;
    EXPECT_FALSE(Init());
    plat::Inject_Replace_Failure(plat::Replace_Step::None);
    EXPECT_EQ(said.Errors(), std::vector<std::string>{"Init: cannot build pack map " + map_path + ": cannot write " +
                                                      map_path + " (" + std::strerror(c.error) + ").\n"});
  }
}

}  // namespace
