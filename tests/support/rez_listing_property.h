#pragma once
// A property of the pack-set listing reader, shared by its unit test and its fuzz target: a
// valid listing (packed or text; comments anywhere, CR LF or LF, tabs, padding, a terminator or
// none, records naming other files, data in any order) is read whole and says nothing; and one
// byte written over, put into or taken out of one record's line either is named (the listing is
// damaged, or a record is left out with its reason) or leaves as many records. A '#' written or
// put in is no damage to look for: it starts a comment.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "runtime/src/libksresource/rez_map_format.h"

namespace rez_property {

// The packed file whose listing is read; its own records name it.
inline const char* const kPackedName = "packed_rezmap_0.pck";

inline bool Names_Packed(const std::vector<std::string>& parts) {
  return parts.size() == 1 && parts[0] == kPackedName;
}

// Draws from the given bytes first (so a fuzzer steers the shapes), then from a xorshift.
class Draws {
 public:
  explicit Draws(uint64_t seed, const uint8_t* bytes = nullptr, size_t size = 0)
      : m_State(seed * 0x9E3779B97F4A7C15ull + 1), m_Bytes(bytes), m_Size(size) {}

  uint32_t Next() {
    if (m_Used + 4 <= m_Size) {
      const uint8_t* p = m_Bytes + m_Used;
      m_Used += 4;
      return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    }
    m_State ^= m_State << 13;
    m_State ^= m_State >> 7;
    m_State ^= m_State << 17;
    return static_cast<uint32_t>(m_State >> 16);
  }
  uint32_t Below(uint32_t count) { return count == 0 ? 0 : Next() % count; }
  bool One_In(uint32_t count) { return Below(count) == 0; }
  template <typename T, size_t N>
  T Pick(const T (&choices)[N]) {
    return choices[Below(N)];
  }

 private:
  uint64_t m_State;
  const uint8_t* m_Bytes;
  size_t m_Size;
  size_t m_Used = 0;
};

struct Listing {
  std::string bytes;
  bool packed = false;
  size_t records = 0;
  std::vector<std::pair<size_t, size_t>> record_lines;  // each record's bytes with its line end
};

namespace detail {

inline std::string Hex8(uint32_t value, bool lower) {
  char text[12];
  std::snprintf(text, sizeof text, lower ? "%08x" : "%08X", value);
  return text;
}

inline std::string Text_Of(Draws& draws, const std::string& letters, size_t least, size_t most) {
  std::string text;
  const size_t length = least + draws.Below(static_cast<uint32_t>(most - least + 1));
  for (size_t i = 0; i < length; ++i) text += letters[draws.Below(static_cast<uint32_t>(letters.size()))];
  return text;
}

// A comment line: a "#", any text but a line feed (a CR, a tab, a record's words), a line feed.
inline std::string Comment(Draws& draws) {
  static const char* const kBodies[] = {
      "", " menu textures", "22000099 00020000 \"old\" \"packed_rezmap_0.pck\" 00000000 00000010",
      "note\r22000098 00020000 \"x\" \"packed_rezmap_0.pck\" 00000000 00000004"};
  std::string body = draws.Pick(kBodies);
  if (body.empty()) body = Text_Of(draws, std::string("abc 01\t\r\x1A\0", 10), 0, 12);
  return "#" + body + "\n";
}

struct Record {
  uint32_t id = 0;
  uint32_t attributes = 0;
  std::string name;
  std::string path;
  bool own = false;
  uint32_t offset = 0;
  uint32_t size = 0;
  std::string data;
  std::string separators[5];
  std::string line_end;
  bool lower = false;
};

inline Record Make_Record(Draws& draws, bool own) {
  Record record;
  record.id = 0x22000000u | draws.Below(0x10000);
  record.attributes = (draws.Below(2) << 24) | ((1 + draws.Below(4)) << 16) | draws.Below(0x10000);
  record.name = Text_Of(draws, "abcxyz019_. -", 1, 8);
  record.own = own;
  if (own) {
    static const char* const kOwnPaths[] = {"packed_rezmap_0.pck", "./packed_rezmap_0.pck", "/packed_rezmap_0.pck"};
    record.path = draws.Pick(kOwnPaths);
    record.data = Text_Of(draws, std::string("DAT0123\x1A\0\r\n\"#xyz", 16), 1, 8);
    record.size = static_cast<uint32_t>(record.data.size());
  } else {
    static const char* const kOtherPaths[] = {"textures/a.tga", "x\\y.bin", "rez_0/extra_0000.bn", "b"};
    record.path = draws.Pick(kOtherPaths);
    record.offset = draws.Next();
    record.size = draws.Next() % 5000;
  }
  static const char* const kSeparators[] = {" ", " ", "\t"};
  for (std::string& separator : record.separators) separator = draws.Pick(kSeparators);
  static const char* const kLineEnds[] = {"\r\n", "\n"};
  record.line_end = draws.Pick(kLineEnds);
  record.lower = draws.One_In(4);
  return record;
}

inline std::string Line_Of(const Record& record, bool packed) {
  std::string line = Hex8(record.id, record.lower) + record.separators[0] + Hex8(record.attributes, record.lower) +
                     record.separators[1] + "\"" + record.name + "\"" + record.separators[2] + "\"" + record.path +
                     "\"" + record.separators[3] + Hex8(record.offset, record.lower);
  if (packed) line += record.separators[4] + Hex8(record.size, record.lower);
  return line + record.line_end;
}

}  // namespace detail

// A valid listing drawn from `draws`. A packed one holds at least one record of its own file:
// without one nothing says where its data begins, and a terminator written over a record's
// first digit cannot be told from the listing's end.
inline Listing Make_Listing(Draws& draws) {
  using namespace detail;
  Listing listing;
  listing.packed = !draws.One_In(3);
  const size_t count = 1 + draws.Below(8);
  std::vector<Record> records;
  const size_t first_own = draws.Below(static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const bool own = listing.packed && (i == first_own || draws.One_In(2));
    records.push_back(Make_Record(draws, own));
  }
  std::vector<std::string> comments_before(count + 1);
  for (std::string& comments : comments_before) {
    while (draws.One_In(4)) comments += Comment(draws);
  }
  // The listing's text is of fixed width, so its length is known before the offsets are.
  size_t text_size = 0;
  for (size_t i = 0; i < count; ++i) {
    text_size += comments_before[i].size() + Line_Of(records[i], listing.packed).size();
  }
  text_size += comments_before[count].size();
  std::string tail;
  if (listing.packed) {
    const bool terminator = !draws.One_In(4);
    if (terminator) tail += '\x1A';
    static const char* const kPadding[] = {"", "", "\r\n", "\r\n\r\n"};
    tail += draws.One_In(4) ? std::string(3, '\0') : std::string(draws.Pick(kPadding));
    // Bytes of no record (a moved record's old bytes) may lie before the data.
    if (draws.One_In(3)) tail += Text_Of(draws, terminator ? "PKghij\x03\x04 \r\n\x1A" : "PKghij\x03\x04 ", 1, 10);
    std::vector<size_t> order;
    for (size_t i = 0; i < count; ++i) {
      if (records[i].own) order.push_back(i);
    }
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[draws.Below(static_cast<uint32_t>(i))]);
    std::string data;
    for (size_t i : order) {
      records[i].offset = static_cast<uint32_t>(text_size + tail.size() + data.size());
      data += records[i].data;
    }
    tail += data;
  } else {
    static const char* const kEnds[] = {"", "\r\n\r\n", "\x1A", "# the end"};
    tail = draws.Pick(kEnds);
    if (draws.One_In(5)) tail = std::string(1, '\0');
  }
  for (size_t i = 0; i < count; ++i) {
    listing.bytes += comments_before[i];
    const size_t begin = listing.bytes.size();
    listing.bytes += Line_Of(records[i], listing.packed);
    listing.record_lines.push_back({begin, listing.bytes.size()});
  }
  listing.bytes += comments_before[count] + tail;
  listing.records = count;
  return listing;
}

// One byte written over, put into or taken out of one record's line.
struct Change {
  enum Kind { Over, Into, Out } kind = Over;
  size_t at = 0;
  uint8_t byte = 0;
};

inline Change Make_Change(Draws& draws, const Listing& listing) {
  const std::pair<size_t, size_t> line =
      listing.record_lines[draws.Below(static_cast<uint32_t>(listing.record_lines.size()))];
  Change change;
  change.kind = static_cast<Change::Kind>(draws.Below(3));
  change.at = line.first + draws.Below(static_cast<uint32_t>(line.second - line.first));
  static const uint8_t kTelling[] = {0x00, 0x1A, '\n', '\r', ' ', '\t', 'Z', '"', '0', 'f', 0xFF, '\\', '/'};
  change.byte = draws.One_In(2) ? draws.Pick(kTelling) : static_cast<uint8_t>(draws.Below(256));
  return change;
}

inline std::string Apply(const std::string& bytes, const Change& change) {
  std::string changed = bytes;
  if (change.kind == Change::Over) changed[change.at] = static_cast<char>(change.byte);
  if (change.kind == Change::Into) changed.insert(change.at, 1, static_cast<char>(change.byte));
  if (change.kind == Change::Out) changed.erase(change.at, 1);
  return changed;
}

// Reads a listing from memory, or through a temporary file read in pieces of 16 KB.
inline RezTextMap Read(const std::string& bytes, bool packed, bool through_file,
                       const RezNamesListingFile& names_listing_file = Names_Packed) {
  RezTextMap map;
  if (!through_file) {
    RezByteSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    Parse_Rez_Text_Map(source, packed, map, names_listing_file);
    return map;
  }
  FILE* file = std::tmpfile();
  if (!file) {
    map.complete = false;
    map.damage = "no temporary file";
    return map;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  RezByteSource source(file);
  Parse_Rez_Text_Map(source, packed, map, names_listing_file);
  std::fclose(file);
  return map;
}

inline std::string Printable(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char hex[8];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return text;
}

// What a reading says, to compare the two sources.
inline std::string Summary(const RezTextMap& map) {
  return std::to_string(map.records.size()) + " records, " + std::to_string(map.left_out.size()) + " left out, " +
         (map.complete ? std::string("complete") : "damaged: " + map.damage);
}

// Reads from memory and, when `through_file`, through a file too: the two must say the same.
inline bool Read_Both(const std::string& bytes, bool packed, bool through_file, RezTextMap& map, std::string& failure) {
  map = Read(bytes, packed, false);
  if (!through_file) return true;
  const RezTextMap from_file = Read(bytes, packed, true);
  if (Summary(from_file) == Summary(map)) return true;
  failure = "memory read " + Summary(map) + " where the file read " + Summary(from_file) + ": " + Printable(bytes);
  return false;
}

// Checks the property on one listing and `changes` changes of it; empty when it holds, else
// what failed with the bytes that show it.
inline std::string Check(Draws& draws, int changes, bool through_file) {
  const Listing listing = Make_Listing(draws);
  RezTextMap whole;
  std::string failure;
  if (!Read_Both(listing.bytes, listing.packed, through_file, whole, failure)) return failure;
  if (!whole.complete || whole.records.size() != listing.records || !whole.left_out.empty()) {
    return "valid listing read as " + Summary(whole) + ": " + Printable(listing.bytes);
  }
  for (int i = 0; i < changes; ++i) {
    const Change change = Make_Change(draws, listing);
    if (change.kind != Change::Out && change.byte == '#') continue;
    const std::string changed = Apply(listing.bytes, change);
    RezTextMap map;
    if (!Read_Both(changed, listing.packed, through_file, map, failure)) return failure;
    const bool named = !map.complete || !map.left_out.empty();
    if (!named && map.records.size() < listing.records) {
      static const char* const kKinds[] = {"written over", "put in", "taken out"};
      char what[80];
      std::snprintf(what, sizeof what, "byte 0x%02X %s at %zu", static_cast<unsigned>(change.byte), kKinds[change.kind],
                    change.at);
      return std::string(what) + " lost records silently (" + Summary(map) + " of " +
             std::to_string(listing.records) + "): " + Printable(changed);
    }
  }
  return "";
}

}  // namespace rez_property
