#pragma once
// Builds the binary map of a pack set from the set's own listing (its packed file or its text
// map) when the map is missing or older than its sources.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// "<root>packed_rezmap_<set>.pck" and "<root>rezmap_<set>.ksa".
std::string Rez_Packed_File_Name(const std::string& root, int set);
std::string Rez_Text_Map_File_Name(const std::string& root, int set);

// True when the map is a regular file, is not older than the set's packed file or text map,
// reads as a whole map of this version whose checksum matches its bytes, was not built from a
// damaged listing, was built from the very sources that stand now (Rez_Sources_Identity), and
// each of its records is plausible: it names a file, its size is not 0, and it lies inside its
// file when that file exists. Otherwise false, with the reason in `why` when given. A current
// map's contents go to `current` when given, so that it need not be read again.
struct RezMapData;
bool Rez_Map_Is_Current(const std::string& root, int set, const std::string& map_path,
                        std::string* why = nullptr, RezMapData* current = nullptr);

// The reasons a map that is not damaged is built again; any other reason is damage.
inline constexpr const char* kRezMapMissing = "missing";
inline constexpr const char* kRezMapOlder = "older than its sources";
inline constexpr const char* kRezMapUnchecked = "written without a checksum";
inline constexpr const char* kRezMapFromDamagedListing = "built from a damaged listing";
inline constexpr const char* kRezMapWithoutSources = "written without what identifies its sources";
inline constexpr const char* kRezMapOtherSources = "its sources changed after it was built";
bool Rez_Map_Reason_Is_Damage(const std::string& why);
// Whether a map built again for this reason was one the game used as it stood before maps carried
// their marks and their sources' identity (written without them, from a damaged listing, or of
// sources put back): such a map built again serves a start where it cannot be written.
bool Rez_Map_Was_Usable(const std::string& why);


// What identifies the set's two sources, its packed file and its text map, as they stand: for
// each, whether a regular file is there and, when one is, its size, its modification and change
// times to the nanosecond and its inode. A file put back, restored or replaced changes it
// whatever date it is given, since every write sets its change time. Never 0.
uint64_t Rez_Sources_Identity(const std::string& root, int set);

// How a set's listing read: the file it came from, the records it gave, and whether it ran to
// its proper end (else `damage` says where and how it broke off).
struct RezListingState {
  std::string source;
  size_t records = 0;
  size_t left_out = 0;  // records read but left out (an unknown type, a path beyond the limits)
  bool complete = true;
  std::string damage;

  // A listing that gives no resource at all: every id asked of it is lost.
  bool Lost() const { return !complete || records == 0; }
  // A listing whose map is never kept as current: it broke off, gave nothing or left records out.
  bool Damaged() const { return Lost() || left_out > 0; }
};

// Parses the set's listing (the packed file when it is a regular file not older than the text
// map, else the text map) and writes the map through a temporary file renamed over the old one.
// False, with the reason in error, when there is no source or the map cannot be written. A
// FIFO, device or folder in place of a source is never opened; it counts as missing and is
// reported. `listing` (when given) receives how the listing read, `unchanged` (when given)
// whether the file already held the very map written (it is written all the same, so that it is
// no longer older than its sources), and `built` (when given) the map built, also where it could
// not be written.
bool Rez_Build_Map(const std::string& root, int set, const std::string& map_path, std::string& error,
                   RezListingState* listing = nullptr, bool* unchanged = nullptr,
                   std::optional<RezMapData>* built = nullptr);

// The map the set's listing gives now, without writing it. `report` says the records left out
// and the sources not used; false builds in silence.
bool Rez_Build_Map_Data(const std::string& root, int set, RezMapData& data, std::string& error,
                        RezListingState* listing = nullptr, bool report = true);

// For each of the set's source names held by an entry that is not a regular file (a FIFO, a
// device, a folder): "<name> was not opened: it is a FIFO, not a regular file". Such entries
// count as missing.
std::vector<std::string> Rez_Unusable_Sources(const std::string& root, int set);

// The file the set's listing is read from: its packed file when that is a regular file not
// older than the text map (or there is no text map), else its text map.
std::string Rez_Listing_Source(const std::string& root, int set);

struct RezTextMap;
// Reads the set's listing as a build does, without building or reporting anything: the records
// it gives and leaves out, and how it reads. False when there is no source to read.
bool Rez_Read_Listing(const std::string& root, int set, RezTextMap& map, RezListingState& state);

// The bytes of a pack map. Its header is read and checked first (its marks, its version, and the
// file length its sizes call for, which must be `length` where one is given), so that a file of
// another kind, however large, is refused before its bytes are read; then its checksum. False
// with why: "cannot be read: ...", what the header lacks, or "its checksum does not match its
// bytes".
bool Rez_Read_Map_File(const std::string& path, std::vector<uint8_t>& bytes, std::string& why,
                       uint64_t length = UINT64_MAX);

// Writes a pack map's bytes over `path` atomically, as a file its owner can read and write.
// False, with the system's words in `reason` when given, where it cannot be written.
bool Rez_Write_Map_File(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string* reason = nullptr);
