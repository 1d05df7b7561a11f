// The run's music: a module that cannot be loaded is named in one error line with the reason,
// and the run goes on without music; a good one gives a channel and says nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/CGame_State.h"
#include "game/core/CSim_Desc.h"
#include "game/core/WinMain.h"
#include "game/sim/CMusic_Track.h"
#include "platform/audio/bass.h"
#include "platform/system/debug.h"
#include "platform/system/memory.h"
#include "platform/system/message_box.h"
#include "runtime/src/libksresource/ksresourcemgr.h"
#include "runtime/src/libksresource/rez_prefetch.h"
#include "tools/writers/content_files.h"
#include "tools/writers/mod_writer.h"
#include "tools/writers/pack_writer.h"
#include "tools/writers/track_writer.h"

namespace {

constexpr uint32_t kTrack = 0x22F0A001;
constexpr uint32_t kGood = 0x22F0A002;
constexpr uint32_t kDamaged = 0x22F0A003;
constexpr uint32_t kCompressed = 0x22F0A004;
constexpr uint32_t kMissing = 0x22F0A0FF;
// Tracks whose sections, or whose events, take more memory than their bytes.
constexpr uint32_t kMany_Sections = 0x22F0A011;
constexpr uint32_t kMany_Events = 0x22F0A012;
// A track with points in its events.
constexpr uint32_t kWith_Points = 0x22F0A013;

writers::PackRecord Raw(uint32_t id, const std::string& name, writers::Bytes data, bool compress = false) {
  writers::PackRecord record;
  record.id = id;
  record.name = name;
  record.data = std::move(data);
  record.compress = compress;
  return record;
}

// A pack set with a short track file (and three more: one of 100 empty sections, one of a section
// of 50 events, one whose events have points) and three modules: a good one, one cut short after
// its header, and a good one stored compressed (which the player cannot read in place).
class MusicLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vt_music_load_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    writers::TrackSpec spec;
    spec.length = 5.0f;
    spec.sections = {{}};
    writers::Bytes track, module, many_sections, many_events, with_points;
    writers::WriteTrack(spec, track);
    spec.sections.assign(100, {});
    writers::WriteTrack(spec, many_sections);
    spec.sections = {std::vector<writers::TrackEvent>(50, writers::TrackEvent{0, 0, 0, 0.5f, 0.6f, {}})};
    writers::WriteTrack(spec, many_events);
    const writers::TrackEvent pointed{0, 0, 0, 0.5f, 0.6f, {{0, 0.1f, 0}, {0, 0.2f, 0}, {0, 0.3f, 0}}};
    spec.sections = {{pointed, pointed}, {pointed}};
    writers::WriteTrack(spec, with_points);
    writers::ModSpec mod;
    mod.seconds = 2.0;
    ASSERT_TRUE(writers::WriteMod(mod, module));
    const writers::Bytes cut(module.begin(), module.begin() + 600);
    // The track in the first pack, the modules in the second.
    const std::vector<writers::PackRecord> tracks = {
        Raw(kTrack, "tracks/run.trk", track), Raw(kMany_Sections, "tracks/sections.trk", many_sections),
        Raw(kMany_Events, "tracks/events.trk", many_events), Raw(kWith_Points, "tracks/points.trk", with_points)};
    const std::vector<writers::PackRecord> modules = {Raw(kGood, "music/good.mod", module),
                                                      Raw(kDamaged, "music/cut.mod", cut),
                                                      Raw(kCompressed, "music/packed.mod", module, true)};
    std::vector<writers::OutFile> files;
    ASSERT_TRUE(writers::BuildPackedSet(0, tracks, files));
    ASSERT_TRUE(writers::BuildPackedSet(1, modules, files));
    for (const writers::OutFile& file : files)
      ASSERT_TRUE(writers::WriteWholeFile(writers::JoinPath(dir, file.path), file.bytes));
    ASSERT_NE(g_pRezMgr, nullptr);
    // Without the prefetch loader: its thread would take allocations of its own while a test
    // makes them run out one by one.
    const int32_t loader = RezMgr_Run_Prefetch_LoaderThread.Value;
    RezMgr_Run_Prefetch_LoaderThread.Value = 0;
    const bool started = g_pRezMgr->Init((dir + "/").c_str());
    RezMgr_Run_Prefetch_LoaderThread.Value = loader;
    ASSERT_TRUE(started);
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr));
    saved_available = g_Music_Available;
    g_Music_Available = true;
    plat::Set_Error_Recorder([this](const std::string& text) { errors.push_back(text); });
    plat::Set_Message_Recorder([this](const std::string&, const std::string& text) { messages.push_back(text); });
  }
  void TearDown() override {
    plat::Set_Message_Recorder(nullptr);
    plat::Set_Error_Recorder(nullptr);
    g_Music_Track.Term();
    g_Music_Available = saved_available;
    BASS_Free();
    g_pRezMgr->Term();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  bool Start(uint32_t music, uint32_t track = kTrack) {
    CSim_Desc desc;
    desc.track_file_id = track;
    desc.music_id = music;
    desc.user_name = "tester";
    return g_Music_Track.Init(desc);
  }

  std::string dir;
  bool saved_available = false;
  std::vector<std::string> errors;
  std::vector<std::string> messages;
};

TEST_F(MusicLoad, AModuleThatGivesNoMusicIsNamedWithTheReason) {
  struct Case {
    const char* what;
    uint32_t music;
    bool channel;
    const char* reason;  // a part of the one error line; none when the music loads
  } cases[] = {
      {"a good module", kGood, true, nullptr},
      {"no module asked for", 0, false, nullptr},
      {"a module in no pack", kMissing, false, "it is in no resource pack"},
      {"a module cut short", kDamaged, false, "holds no playable module at offset"},
      {"a module stored compressed", kCompressed, false, "it is stored compressed in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    ASSERT_TRUE(Start(c.music)) << "the run starts with or without its music";
    EXPECT_EQ(g_Music_Track.m_Music_Channel != 0, c.channel);
    if (!c.reason) {
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      ASSERT_EQ(errors.size(), 1u);
      char id[16];
      std::snprintf(id, sizeof(id), "(%x)", c.music);
      EXPECT_EQ(errors[0].rfind(std::string("Music module ") + id + " could not be loaded: ", 0), 0u) << errors[0];
      EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
    g_Music_Track.Term();
  }
}

// A module whose memory runs out as it is read plays nothing: the run goes on without music, it
// is named once a session in the words of a sound whose memory ran out, and it loads at the run's
// next start once the memory is there.
TEST_F(MusicLoad, AModuleWhoseMemoryRunsOutIsNamedOnceAndLoadsAtTheNextStart) {
  const RezRecord* record = g_pRezMgr->FindRecord(kGood, nullptr);
  ASSERT_NE(record, nullptr);
  for (int start = 0; start < 2; ++start) {
    Counted_Alloc_Limit(record->size - 1);
    const bool started = Start(kGood);
    Counted_Alloc_Limit(SIZE_MAX);
    ASSERT_TRUE(started) << "the run goes on";
    EXPECT_EQ(g_Music_Track.m_Music_Channel, 0u);
    g_Music_Track.Term();
  }
  const std::vector<std::string> expected = {"Allocate_Resource: Resource ID (22f0a002) in " + dir +
                                             "/packed_rezmap_1.pck was not loaded: memory ran out for its " +
                                             std::to_string(record->size) + " bytes.\n"};
  EXPECT_EQ(errors, expected);
  ASSERT_TRUE(Start(kGood));
  EXPECT_NE(g_Music_Track.m_Music_Channel, 0u);
}

// A track file whose memory runs out as it is read (its bytes, its sections, a section's events)
// starts no run and is taken for no damaged file: it is named once a session in the words of a
// sound whose memory ran out, no message says it cannot be read, and it loads at the run's next
// start once the memory is there.
TEST_F(MusicLoad, ATrackFileWhoseMemoryRunsOutIsNamedOnceAndLoadsAtTheNextStart) {
  struct Case {
    const char* name;
    uint32_t track;
    size_t sections;
    std::string what;  // after "memory ran out for "; "@" stands for the file's size
  } cases[] = {
      {"its bytes", kTrack, 1, "its @ bytes"},
      {"its sections", kMany_Sections, 100, "its 100 sections"},
      {"a section's events", kMany_Events, 1, "a section's 50 events"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    const RezRecord* record = g_pRezMgr->FindRecord(c.track, nullptr);
    ASSERT_NE(record, nullptr);
    // Its bytes fit, unless they are what is to run out; what they hold does not.
    const size_t largest = c.track == kTrack ? record->size - 1 : record->size;
    for (int start = 0; start < 2; ++start) {
      Counted_Alloc_Limit(largest);
      const bool started = Start(0, c.track);
      Counted_Alloc_Limit(SIZE_MAX);
      EXPECT_FALSE(started);
      EXPECT_FALSE(g_Music_Track.Is_Running());
      EXPECT_TRUE(g_Music_Track.m_Sections.empty());
    }
    std::string what = c.what;
    if (const size_t at = what.find('@'); at != std::string::npos) what.replace(at, 1, std::to_string(record->size));
    char id[16];
    std::snprintf(id, sizeof(id), "%x", c.track);
    const std::vector<std::string> expected = {"Allocate_Resource: Resource ID (" + std::string(id) + ") in " + dir +
                                               "/packed_rezmap_0.pck was not loaded: memory ran out for " + what +
                                               ".\n"};
    EXPECT_EQ(errors, expected);
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_TRUE(Start(0, c.track));
    EXPECT_EQ(g_Music_Track.m_Sections.size(), c.sections);
    g_Music_Track.Term();
  }
}

// Any one allocation of a run's start that runs out, in the module's load or the track's (its
// bytes, sections, events, points), costs what it was for and nothing more: a module that cannot
// be had leaves the run without music, a track that cannot be had starts no run, only memory is
// named and no message is shown, and the next start has both.
TEST_F(MusicLoad, AnyAllocationOfARunsStartMayRunOutAndTheNextStartHasAll) {
  bool run_refused = false;
  bool music_lost = false;
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    errors.clear();
    Counted_Alloc_Fail_Nth(n);
    const bool started = Start(kGood, kWith_Points);
    const bool reached = !Counted_Alloc_Nth_Pending();
    Counted_Alloc_Fail_Nth(0);
    if (!started) {
      run_refused = true;
      EXPECT_TRUE(g_Music_Track.m_Sections.empty());
    } else if (g_Music_Track.m_Music_Channel == 0) {
      music_lost = true;
    }
    EXPECT_EQ(started && g_Music_Track.m_Music_Channel != 0, !reached);
    for (const std::string& line : errors)
      EXPECT_NE(line.find(" was not loaded: memory ran out for "), std::string::npos) << line;
    EXPECT_TRUE(messages.empty()) << messages.front();
    g_Music_Track.Term();
    ASSERT_TRUE(Start(kGood, kWith_Points));
    EXPECT_NE(g_Music_Track.m_Music_Channel, 0u);
    ASSERT_EQ(g_Music_Track.m_Sections.size(), 2u);
    EXPECT_EQ(g_Music_Track.m_Sections[0].events.size(), 2u);
    EXPECT_EQ(g_Music_Track.m_Sections[0].events[1].points.size(), 3u);
    g_Music_Track.Term();
    if (!reached) break;
  }
  EXPECT_TRUE(run_refused);
  EXPECT_TRUE(music_lost);
}

TEST_F(MusicLoad, APackFileGoneSinceTheStartIsNamedAsMissing) {
  std::filesystem::remove(writers::JoinPath(dir, writers::PackedFileName(1)));
  ASSERT_TRUE(Start(kGood));
  EXPECT_EQ(g_Music_Track.m_Music_Channel, 0u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("(22f0a002) could not be loaded: its pack file "), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(" is missing"), std::string::npos) << errors[0];
}

}  // namespace
