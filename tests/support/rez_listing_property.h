#pragma once
// A property of the pack-set listing reader, shared by its unit test and its fuzz target, as a
// careful outside reader would judge it:
// - A valid listing gives exactly the records written (id, attributes, path, offset, size) and
//   says nothing. Valid listings are packed or text; of 1 to 500 records; with LF, CR LF or both,
//   spaces or tabs between fields, upper or lower case; comments anywhere (a commented-out
//   record right before the end, a last comment with no line feed where nothing follows it but
//   data or the end); records of other files before, between and after the file's own; the own
//   records' data in any order with gaps; a terminator of 0x1A or 0x00 or none (a packed file
//   none of whose records lies in it has a terminator); the last line with or without its line
//   end (not before a comment).
// - One byte or two together written over, put into or taken out of one record's line, at any
//   place of it (its line end and the byte after included), give a listing that is named (damaged, or a
//   record left out with its reason) or that gives every record written, except that a record
//   whose line the change touched may be read altered (one hex digit for another cannot be
//   told), and a record may be missing where a '#' the change put at the start of a line (after
//   a line end, of one character or two) or of a record made it part of a comment. A packed listing none of whose records lies in its own file may lose, too, every
//   record after a 0x1A at or before a record's start: nothing in it says where its data begins.
// - Read from memory and through a file, a listing gives the same records and the same words.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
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

// A record as written, and where its line lies in the listing.
struct Written {
  uint32_t id = 0;
  uint32_t attributes = 0;
  std::vector<std::string> parts;  // its path's component texts
  uint32_t offset = 0;
  uint32_t size = kRezSizeToEnd;
  size_t line_begin = 0;  // its first byte
  size_t line_end = 0;    // the byte after its line end
};

struct Listing {
  std::string bytes;
  bool packed = false;
  bool has_own = false;  // a record lies in the packed file itself
  std::vector<Written> records;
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

// A comment's text after its "#": any bytes but a line feed (a CR, a tab, a terminator, a
// record's words).
inline std::string Comment_Body(Draws& draws) {
  static const char* const kBodies[] = {
      "", " menu textures", "22000099 00020000 \"old\" \"packed_rezmap_0.pck\" 00000000 00000010",
      "note\r22000098 00020000 \"x\" \"packed_rezmap_0.pck\" 00000000 00000004"};
  std::string body = draws.Pick(kBodies);
  if (body.empty()) body = Text_Of(draws, std::string("abc 01\t\r\x1A\0", 10), 0, 12);
  return body;
}

inline std::string Comments(Draws& draws) {
  std::string comments;
  while (draws.One_In(5)) comments += "#" + Comment_Body(draws) + "\n";
  return comments;
}

struct Record {
  Written written;
  std::string name;
  std::string path;
  bool own = false;
  std::string data;
  std::string separators[5];
  std::string line_end;
  bool lower = false;
};

inline Record Make_Record(Draws& draws, bool own) {
  Record record;
  Written& written = record.written;
  written.id = 0x22000000u | draws.Below(0x10000);
  written.attributes = (draws.Below(2) << 24) | ((1 + draws.Below(4)) << 16) | draws.Below(0x10000);
  record.name = Text_Of(draws, "abcxyz019_. -", 1, 8);
  record.own = own;
  if (own) {
    static const char* const kOwnPaths[] = {"packed_rezmap_0.pck", "./packed_rezmap_0.pck", "/packed_rezmap_0.pck"};
    record.path = draws.Pick(kOwnPaths);
    written.parts = {kPackedName};
    record.data = Text_Of(draws, std::string("DAT0123\x1A\0\r\n\"#xyz", 16), 1, 8);
    written.size = static_cast<uint32_t>(record.data.size());
  } else {
    struct Path {
      const char* text;
      std::vector<std::string> parts;
    };
    static const Path kOtherPaths[] = {{"textures/a.tga", {"textures", "a.tga"}},
                                       {"x\\y.bin", {"x", "y.bin"}},
                                       {"rez_0/extra_0000.bn", {"rez_0", "extra_0000.bn"}},
                                       {"b", {"b"}}};
    const Path& path = kOtherPaths[draws.Below(4)];
    record.path = path.text;
    written.parts = path.parts;
    written.offset = draws.Next();
    written.size = draws.Next() % 5000;
  }
  static const char* const kSeparators[] = {" ", " ", "\t"};
  for (std::string& separator : record.separators) separator = draws.Pick(kSeparators);
  static const char* const kLineEnds[] = {"\r\n", "\n"};
  record.line_end = draws.Pick(kLineEnds);
  record.lower = draws.One_In(4);
  return record;
}

inline std::string Line_Of(const Record& record, bool packed) {
  const Written& written = record.written;
  std::string line = Hex8(written.id, record.lower) + record.separators[0] + Hex8(written.attributes, record.lower) +
                     record.separators[1] + "\"" + record.name + "\"" + record.separators[2] + "\"" + record.path +
                     "\"" + record.separators[3] + Hex8(written.offset, record.lower);
  if (packed) line += record.separators[4] + Hex8(written.size, record.lower);
  return line + record.line_end;
}

// Bytes that hold no record (a moved record's old bytes, a gap between records' data).
inline std::string No_Record(Draws& draws, bool line_ends) {
  return Text_Of(draws, line_ends ? "PKghij\x03\x04 \r\n\x1A" : "PKghij\x03\x04 ", 1, 10);
}

enum class Terminator { k1A, kZero, kNone };

// What follows a packed listing's text: its terminator, padding, bytes of no record and the own
// records' data in shuffled order, with gaps. The offsets of the own records are set.
inline std::string Packed_Tail(Draws& draws, std::vector<Record>& records, size_t text_size, bool has_own,
                               Terminator terminator) {
  std::string tail;
  if (terminator == Terminator::k1A) tail += '\x1A';
  if (terminator == Terminator::kZero) tail += '\0';
  if (terminator != Terminator::kNone) {
    static const char* const kPadding[] = {"", "", "\r\n", "\r\n\r\n"};
    tail += draws.One_In(4) ? std::string(3, '\0') : std::string(draws.Pick(kPadding));
  }
  // Without own records only padding may follow a zero byte; after a 0x1A anything may.
  const bool after_1A = terminator == Terminator::k1A;
  if ((has_own || after_1A) && draws.One_In(3)) tail += No_Record(draws, after_1A);
  std::vector<size_t> order;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].own) order.push_back(i);
  }
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[draws.Below(static_cast<uint32_t>(i))]);
  for (size_t i : order) {
    if (draws.One_In(4)) tail += No_Record(draws, true);
    records[i].written.offset = static_cast<uint32_t>(text_size + tail.size());
    tail += records[i].data;
  }
  return tail;
}

inline std::string Text_Map_Tail(Draws& draws) {
  static const char* const kEnds[] = {"", "\r\n\r\n", "\x1A", "\x1A\r\n"};
  return draws.One_In(5) ? std::string(1, '\0') : std::string(draws.Pick(kEnds));
}

inline uint32_t Record_Count(Draws& draws) {
  return draws.One_In(16) ? 1 + draws.Below(500) : 1 + draws.Below(12);
}

}  // namespace detail

// A valid listing drawn from `draws`.
inline Listing Make_Listing(Draws& draws) {
  using namespace detail;
  Listing listing;
  listing.packed = !draws.One_In(3);
  const size_t count = Record_Count(draws);
  listing.has_own = listing.packed && !draws.One_In(6);
  const size_t first_own = draws.Below(static_cast<uint32_t>(count));
  std::vector<Record> records;
  for (size_t i = 0; i < count; ++i) {
    const bool own = listing.has_own && (i == first_own || draws.One_In(2));
    records.push_back(Make_Record(draws, own));
  }
  std::vector<std::string> comments_before(count + 1);
  for (std::string& comments : comments_before) comments = Comments(draws);
  if (draws.One_In(6)) {
    comments_before[count] += "#22000099 00020000 \"old\" \"packed_rezmap_0.pck\" 00000000 00000010\n";
  }
  // A packed file without own records has a terminator: nothing else says where its listing
  // ends.
  Terminator terminator = Terminator::k1A;
  if (listing.packed && draws.One_In(3)) {
    terminator = listing.has_own && draws.One_In(2) ? Terminator::kNone : Terminator::kZero;
  }
  // The last line may lack its line end, but not before a comment, nor where a zero byte that
  // would be its separator is all that ends a listing without own records.
  const bool last_line_end = !comments_before[count].empty() ||
                             (listing.packed && !listing.has_own && terminator == Terminator::kZero) ||
                             !draws.One_In(5);
  if (!last_line_end) records.back().line_end.clear();
  // A last comment with no line feed, where only data (a packed file without terminator) or the
  // end (a text map) follows it.
  const bool ends_in_comment =
      last_line_end && (!listing.packed || terminator == Terminator::kNone) && draws.One_In(8);
  if (ends_in_comment) comments_before[count] += "#" + Comment_Body(draws);
  // The listing's text is of fixed width, so its length is known before the offsets are.
  size_t text_size = 0;
  for (size_t i = 0; i < count; ++i) {
    text_size += comments_before[i].size() + Line_Of(records[i], listing.packed).size();
  }
  text_size += comments_before[count].size();
  std::string tail;
  if (listing.packed) {
    tail = Packed_Tail(draws, records, text_size, listing.has_own, terminator);
  } else if (!ends_in_comment) {
    tail = Text_Map_Tail(draws);
  }
  for (size_t i = 0; i < count; ++i) {
    listing.bytes += comments_before[i];
    Written written = records[i].written;
    if (!listing.packed) written.size = kRezSizeToEnd;
    written.line_begin = listing.bytes.size();
    listing.bytes += Line_Of(records[i], listing.packed);
    written.line_end = listing.bytes.size();
    listing.records.push_back(written);
  }
  listing.bytes += comments_before[count] + tail;
  return listing;
}

// One byte written over, put in before the byte at `at`, or taken out.
struct Edit {
  enum Kind { Over, Into, Out } kind = Over;
  size_t at = 0;
  uint8_t byte = 0;
};

// One byte, or two together, written over, put into or taken out of one record's line, as a disk
// or an editor damages a file. Edits are kept from the last place to the first, each at its place
// in the listing as drawn, and applied in that order.
struct Change {
  std::vector<Edit> edits;
};

namespace detail {

inline uint8_t Telling_Byte(Draws& draws) {
  switch (draws.Below(14)) {
    case 0: return 0x00;
    case 1: return 0x1A;
    case 2: return '\r';
    case 3: return '\n';
    case 4: return ' ';
    case 5: return '\t';
    case 6: return '#';
    case 7: return '"';
    case 8: return static_cast<uint8_t>('0' + draws.Below(10));
    case 9: return static_cast<uint8_t>((draws.One_In(2) ? 'a' : 'A') + draws.Below(6));
    case 10: return static_cast<uint8_t>((draws.One_In(2) ? 'g' : 'G') + draws.Below(20));
    case 11: return 0x7F;
    case 12: return 0xFF;
    default: return static_cast<uint8_t>(draws.Below(256));
  }
}

}  // namespace detail

inline Change Make_Change(Draws& draws, const Listing& listing) {
  const size_t count = listing.records.size();
  // The last record takes at least a quarter of the changes.
  const Written& record = listing.records[draws.One_In(4) ? count - 1 : draws.Below(static_cast<uint32_t>(count))];
  // Any byte of the line, its line end, and the byte after it (where there is one).
  const size_t last = std::min(record.line_end, listing.bytes.size() - 1);
  const Edit::Kind kind = static_cast<Edit::Kind>(draws.Below(3));
  const size_t at = record.line_begin + draws.Below(static_cast<uint32_t>(last - record.line_begin + 1));
  const uint8_t first = detail::Telling_Byte(draws);
  Change change;
  if (draws.One_In(2)) {
    change.edits = {{kind, at, first}};
  } else if (kind == Edit::Into) {  // two bytes put in at one place go in in order
    change.edits = {{kind, at, detail::Telling_Byte(draws)}, {kind, at, first}};
  } else {
    change.edits = {{kind, at + 1, detail::Telling_Byte(draws)}, {kind, at, first}};
  }
  return change;
}

inline std::string Apply(const std::string& bytes, const Change& change) {
  std::string changed = bytes;
  for (const Edit& edit : change.edits) {
    if (edit.at > changed.size() || (edit.kind != Edit::Into && edit.at == changed.size())) continue;
    if (edit.kind == Edit::Over) changed[edit.at] = static_cast<char>(edit.byte);
    if (edit.kind == Edit::Into) changed.insert(edit.at, 1, static_cast<char>(edit.byte));
    if (edit.kind == Edit::Out) changed.erase(edit.at, 1);
  }
  return changed;
}

// Where a byte of the listing lies after the change (a byte taken out: where its place went).
inline size_t Moved(const Change& change, size_t at) {
  size_t moved = at;
  for (const Edit& edit : change.edits) {  // from the last place to the first
    if (edit.kind == Edit::Into && edit.at <= at) ++moved;
    if (edit.kind == Edit::Out && edit.at < at) --moved;
  }
  return moved;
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

// The records a reading gave, as written.
inline std::vector<Written> Records_Of(const RezTextMap& map) {
  std::vector<Written> records;
  for (const RezRecord& record : map.records) {
    Written written;
    written.id = record.id;
    written.attributes = (uint32_t{record.flags} << 24) | (uint32_t{record.type} << 16) |
                         (uint32_t{record.attributes[0]} << 8) | record.attributes[1];
    for (uint16_t number : record.components) {
      if (number == 0) break;
      written.parts.push_back(number <= map.components.size() ? map.components[number - 1] : "?");
    }
    written.offset = record.offset;
    written.size = record.size;
    records.push_back(written);
  }
  return records;
}

inline bool Same_Record(const Written& a, const Written& b) {
  return a.id == b.id && a.attributes == b.attributes && a.parts == b.parts && a.offset == b.offset &&
         a.size == b.size;
}

inline std::string Describe(const Written& record) {
  char text[64];
  std::snprintf(text, sizeof text, "%08X %08X %08X %08X ", record.id, record.attributes, record.offset, record.size);
  std::string path;
  for (const std::string& part : record.parts) path += "/" + part;
  return text + path;
}

// All a reading says: its records, those left out with their words, and whether it is whole.
inline std::string Summary(const RezTextMap& map) {
  std::string text;
  for (const Written& record : Records_Of(map)) text += Describe(record) + "; ";
  for (const RezLeftOut& left : map.left_out) text += "left out " + left.words;
  return text + (map.complete ? std::string("complete") : "damaged: " + map.damage);
}

inline bool Named(const RezTextMap& map) { return !map.complete || !map.left_out.empty(); }

// Whether two readings say the same: the same records, left out with the same words, and the
// same verdict.
inline bool Same_Reading(const RezTextMap& a, const RezTextMap& b) {
  if (a.complete != b.complete || a.damage != b.damage || a.components != b.components ||
      a.records.size() != b.records.size() || a.left_out.size() != b.left_out.size()) {
    return false;
  }
  for (size_t i = 0; i < a.left_out.size(); ++i) {
    if (a.left_out[i].id != b.left_out[i].id || a.left_out[i].words != b.left_out[i].words) return false;
  }
  return std::equal(a.records.begin(), a.records.end(), b.records.begin(), [](const RezRecord& x, const RezRecord& y) {
    return x.id == y.id && std::equal(std::begin(x.components), std::end(x.components), std::begin(y.components)) &&
           x.flags == y.flags && x.type == y.type && x.attributes[0] == y.attributes[0] &&
           x.attributes[1] == y.attributes[1] && x.offset == y.offset && x.size == y.size;
  });
}

// Reads from memory and, when `through_file`, through a file too: the two must say the same.
inline bool Read_Both(const std::string& bytes, bool packed, bool through_file, RezTextMap& map, std::string& failure) {
  map = Read(bytes, packed, false);
  if (!through_file) return true;
  const RezTextMap from_file = Read(bytes, packed, true);
  if (Same_Reading(from_file, map)) return true;
  failure = "memory read " + Summary(map) + " where the file read " + Summary(from_file) + ": " + Printable(bytes);
  return false;
}

namespace detail {

// The records whose lines (line end and the byte after included) a change touched.
inline std::vector<size_t> Touched(const Listing& listing, const Change& change) {
  std::vector<size_t> touched;
  for (size_t i = 0; i < listing.records.size(); ++i) {
    const Written& record = listing.records[i];
    for (const Edit& edit : change.edits) {
      // A byte put in lies between the bytes at `at - 1` and `at`.
      const size_t first = edit.kind == Edit::Into && edit.at > 0 ? edit.at - 1 : edit.at;
      if (edit.at >= record.line_begin && first <= record.line_end) {
        touched.push_back(i);
        break;
      }
    }
  }
  return touched;
}

// Whether the byte at `at` of the changed listing stands where a record begins: at the start of
// a line (the listing's first byte, or after a CR or LF and maybe one blank, which a line end of
// two characters holds), or where a record's first digit was, over it or put in before it.
inline bool At_A_Start(const Listing& listing, const Change& change, const std::string& changed, size_t at) {
  auto line_end = [&](size_t i) { return changed[i] == '\r' || changed[i] == '\n'; };
  if (at == 0 || line_end(at - 1)) return true;
  if ((changed[at - 1] == ' ' || changed[at - 1] == '\t') && (at == 1 || line_end(at - 2))) return true;
  for (const Written& record : listing.records) {
    const size_t begin = Moved(change, record.line_begin);
    if (at <= begin && at + 2 >= begin) return true;
  }
  return false;
}

// The records that a '#' the change put where a line or a record begins turned into a comment,
// which runs through the next LF, in whole or in part.
inline std::vector<size_t> Commented(const Listing& listing, const Change& change, const std::string& changed) {
  std::vector<size_t> commented;
  for (const Edit& edit : change.edits) {
    if (edit.kind == Edit::Out || edit.byte != '#') continue;
    // The '#' lies at its place or just before it, where a byte put in goes.
    const size_t moved = Moved(change, edit.at);
    for (size_t at = moved > 2 ? moved - 2 : 0; at <= moved && at < changed.size(); ++at) {
      if (changed[at] != '#' || !At_A_Start(listing, change, changed, at)) continue;
      size_t end = changed.find('\n', at);
      if (end == std::string::npos) end = changed.size();
      for (size_t i = 0; i < listing.records.size(); ++i) {
        const size_t begin = Moved(change, listing.records[i].line_begin);
        if (begin <= end && Moved(change, listing.records[i].line_end) > at) commented.push_back(i);
      }
    }
  }
  return commented;
}

// Whether a 0x1A lies where a packed listing without own records may end after a change: between
// the last field of the record before `lost` and the first bytes of record `lost`.
inline bool Terminator_Before(const Listing& listing, const Change& change, const std::string& changed,
                              size_t lost) {
  if (lost >= listing.records.size()) return false;
  // The line end before the record, and the last bytes of the field before it.
  const size_t line_end = lost == 0 ? 0 : Moved(change, listing.records[lost - 1].line_end);
  const size_t from = line_end > 4 ? line_end - 4 : 0;
  const size_t to = std::min(changed.size(), Moved(change, listing.records[lost].line_begin) + 3);
  for (size_t at = from; at < to; ++at) {
    if (changed[at] == '\x1A') return true;
  }
  return false;
}

// Whether `read` holds the records `written` but those in `missing`, one for one, where only
// `touched` ones may differ; with `tail_may_go`, records after the first `read.size()` may be
// lost after a terminator the change put in.
inline bool Matches(const std::vector<Written>& written, const std::vector<Written>& read,
                    const std::vector<size_t>& touched, const std::vector<size_t>& missing, bool tail_may_go,
                    const std::function<bool(size_t)>& terminator_before) {
  std::vector<size_t> kept;
  for (size_t i = 0; i < written.size(); ++i) {
    if (std::find(missing.begin(), missing.end(), i) == missing.end()) kept.push_back(i);
  }
  if (read.size() > kept.size() || (read.size() < kept.size() && !tail_may_go)) return false;
  if (read.size() < kept.size() && !terminator_before(kept[read.size()])) return false;
  for (size_t j = 0; j < read.size(); ++j) {
    const size_t i = kept[j];
    const bool may_differ = std::find(touched.begin(), touched.end(), i) != touched.end();
    if (!may_differ && !Same_Record(written[i], read[j])) return false;
  }
  return true;
}

}  // namespace detail

// Whether a silent reading of a changed listing loses or alters only what the change may.
inline bool Silent_Reading_Holds(const Listing& listing, const Change& change, const std::string& changed,
                                 const RezTextMap& map) {
  using namespace detail;
  const std::vector<Written> read = Records_Of(map);
  const std::vector<size_t> touched = Touched(listing, change);
  const std::vector<size_t> commented = Commented(listing, change, changed);
  const bool tail_may_go = listing.packed && !listing.has_own;
  auto terminator_before = [&](size_t lost) { return Terminator_Before(listing, change, changed, lost); };
  // Any of the commented records may be gone.
  for (uint32_t subset = 0; subset < (1u << std::min<size_t>(commented.size(), 4)); ++subset) {
    std::vector<size_t> missing;
    for (size_t k = 0; k < commented.size() && k < 4; ++k) {
      if (subset & (1u << k)) missing.push_back(commented[k]);
    }
    if (Matches(listing.records, read, touched, missing, tail_may_go, terminator_before)) return true;
  }
  return false;
}

inline std::string Describe(const Change& change) {
  static const char* const kKinds[] = {"written over", "put in", "taken out"};
  std::string text;
  for (const Edit& edit : change.edits) {
    char what[64];
    std::snprintf(what, sizeof what, "%sbyte 0x%02X %s at %zu", text.empty() ? "" : ", ",
                  static_cast<unsigned>(edit.byte), kKinds[edit.kind], edit.at);
    text += what;
  }
  return text;
}

// Checks the property on one listing and `changes` changes of it; empty when it holds, else
// what failed with the bytes that show it.
inline std::string Check(Draws& draws, int changes, bool through_file) {
  const Listing listing = Make_Listing(draws);
  RezTextMap whole;
  std::string failure;
  if (!Read_Both(listing.bytes, listing.packed, through_file, whole, failure)) return failure;
  if (Named(whole) || !detail::Matches(listing.records, Records_Of(whole), {}, {}, false, nullptr)) {
    return "valid listing read as " + Summary(whole) + ": " + Printable(listing.bytes);
  }
  for (int i = 0; i < changes; ++i) {
    const Change change = Make_Change(draws, listing);
    const std::string changed = Apply(listing.bytes, change);
    RezTextMap map;
    if (!Read_Both(changed, listing.packed, through_file, map, failure)) return failure;
    if (Named(map) || Silent_Reading_Holds(listing, change, changed, map)) continue;
    std::string written;
    for (const Written& record : listing.records) written += Describe(record) + "; ";
    return Describe(change) + " lost or altered records silently: read " + Summary(map) + " where " + written +
           "were written: " + Printable(changed);
  }
  return "";
}

}  // namespace rez_property
