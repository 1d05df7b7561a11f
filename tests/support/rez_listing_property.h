#pragma once
// A property of the pack-set listing reader, shared by its unit test and its fuzz target, as a
// careful outside reader would judge it:
// - A valid listing gives exactly the records written (id, attributes, path, offset, size) and
//   says nothing. Valid listings are packed or text; of 1 to 500 records; with LF, CR LF or both,
//   spaces or tabs between fields, upper or lower case; comments anywhere (a commented-out
//   record right before the end, a last comment with no line feed where nothing follows it but
//   data or the end; commented-out records once live, an older version of a live id right before
//   or after its line or an id no longer listed, whose data lies in the file, in the listing's own
//   form); records of other files before, between and after the file's own; the own
//   records' data in any order with gaps; blank lines or spaces before the close; a terminator
//   of 0x1A or 0x00 or none (a packed file none of whose records lies in it has a terminator);
//   the last line with or without its line end (not before a comment).
// - Damage to one record's line, the last one's or another's, as a disk or an editor makes it:
//   one byte or two together written over, put in or taken out at any place of the line (its line
//   end and the byte after included); two bytes apart, one over a digit of the id and one over any
//   later byte of the line (its line end included); a run of 3 to 16, 64 or 512 zero bytes or
//   0xFF written over from two bytes before the line to its last byte on, mostly short of the
//   listing's close; a fragment of 3 to 16 bytes of another record's line written over or put in
//   there. A damaged listing is named (damaged, or a record left out with its reason), or it gives
//   every record written and no other (a comment's record is never read), but for what cannot be
//   told from a valid listing:
//   1. A record whose line the change touched may be read with a hex digit written over another
//      read in its place, and with its quoted path read from the bytes that then stand between two
//      quotes of its line. Where bytes were put in, taken out or hex digits written over its line
//      from its path's opening quote to the byte after its line end, its offset and size may be
//      read from eight hex digits that then stand together from that quote on, before the first LF
//      that then follows it and short of the first byte of the record or comment after the line, or
//      of the listing's close, where the change left that byte in place: the format takes any byte
//      as the separator after a field, and bytes of no record may follow a listing's last field on
//      its line. Only where an own record's offset so read points into the listing may every record
//      whose line runs past that place be missing: the data begins there as far as anything tells.
//   2. A record may be missing where a "#" the change put where a record may begin, at a line's
//      start or after a blank (one skipped as a line end's second byte included), made it part of a
//      comment, through the comment's LF; and where the change put a line end into its id and a "#"
//      at the start of the line that opened: what follows a stop may hold comments.
//   3. A record may be missing where the change reached the LF of a comment written before it, so
//      that the record joined the comment; and where the change took out or wrote over a comment's
//      "#", the record the comment holds may be read in its place with its fields as written there,
//      or as the first two sentences of 1 allow where the change reached them.
//   4. A packed listing none of whose records lies in its own file, or whose own records the change
//      all touched, may lose every record after a 0x1A at or before a record's start (from the byte
//      after the last field before it, as its digits then read, to the record's first digit; or
//      after a byte that stops the record at its first, with only blanks and zero bytes between):
//      nothing in it says where its data begins, so the 0x1A cannot be told from its end.
//   5. A record may be missing whose id, at its first byte or after some of its digits, the change
//      made read on into a 0x00, a 0x1A or 0xFF among its eight bytes, and whose last fields it
//      changed as well: a terminator or zero byte at a line's start closes a listing as written,
//      and bytes of no record (binary data) may begin with digits and hold these; what follows
//      shows no record, and the record's last fields do not parse.
//   6. Every record from the one a run of zero bytes begins in may be missing where only blanks and
//      zero bytes follow the run up to the next 0x1A or the listing's close, and so may the records
//      from the one a run of 0xFF begins in where it reaches through the close: the stop reads as a
//      zero byte that closes the listing, with padding after it.
//   7. In a packed listing without a terminator, every record from the first the change touched may
//      be missing or read altered where the change reached its last line: its data follows it
//      directly and may hold anything.
// - Read from memory and through a file, a listing gives the same records and the same words.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "runtime/src/libksresource/rez_map_format.h"

namespace rez_property {

// The packed file whose listing is read; its own records name it.
inline const char* const kPackedName = "packed_rezmap_0.pck";

inline bool Names_Packed(const std::vector<std::string>& parts) {
  return parts.size() == 1 && parts[0] == kPackedName;
}

// Draws from the given bytes first (so a fuzzer steers the shapes), then from a xorshift. Each
// draw from the bytes is mixed with its place, so that any bytes (a corpus of text, runs of one
// byte) give draws of even odds.
class Draws {
 public:
  explicit Draws(uint64_t seed, const uint8_t* bytes = nullptr, size_t size = 0)
      : m_State(seed * 0x9E3779B97F4A7C15ull + 1), m_Bytes(bytes), m_Size(size) {}

  uint32_t Next() {
    if (m_Used + 4 <= m_Size) {
      const uint8_t* p = m_Bytes + m_Used;
      m_Used += 4;
      const uint64_t word = uint64_t{p[0]} | (uint64_t{p[1]} << 8) | (uint64_t{p[2]} << 16) | (uint64_t{p[3]} << 24);
      return static_cast<uint32_t>(Mix(word + (uint64_t{m_Used} << 32)) >> 32);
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
  static uint64_t Mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  }

  uint64_t m_State;
  const uint8_t* m_Bytes;
  size_t m_Size;
  size_t m_Used = 0;
};

constexpr size_t kNone = SIZE_MAX;

// A record as written, and where its line and fields lie in the listing.
struct Written {
  uint32_t id = 0;
  uint32_t attributes = 0;
  std::vector<std::string> parts;  // its path's component texts
  uint32_t offset = 0;
  uint32_t size = kRezSizeToEnd;
  size_t line_begin = 0;  // its first byte, the id's first digit
  size_t line_end = 0;    // the byte after its line end
  // The first bytes of its hex fields and the places of its quotes (absolute); `size_at` is kNone
  // in a text map.
  size_t attributes_at = 0;
  size_t name_close = 0;
  size_t path_open = 0;
  size_t path_close = 0;
  size_t offset_at = 0;
  size_t size_at = kNone;
  size_t Last_Field_At() const { return size_at == kNone ? offset_at : size_at; }
};

struct Listing {
  std::string bytes;
  bool packed = false;
  bool has_own = false;    // a record lies in the packed file itself
  bool terminated = true;  // a packed listing's text is followed by a 0x1A or a 0x00
  size_t close = 0;        // where the listing's text ends: its terminator, its data or the end
  std::vector<Written> records;
  std::vector<size_t> comments;  // the '#' of every comment written
  // Commented-out records once live, with the place of their comment's '#' as `line_begin`, and
  // the places of their fields after it.
  std::vector<Written> old_records;
};

namespace detail {

// Eight hex digits, as "%08x" or "%08X" writes them.
inline std::string Hex8(uint32_t value, bool lower) {
  const char* const digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[i] = digits[value & 0xF];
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

// The record's line; with `placed`, its fields' places are set from `begin`, the line's first
// byte in the listing.
inline std::string Line_Of(const Record& record, bool packed, size_t begin = 0, Written* placed = nullptr) {
  const Written& written = record.written;
  std::string line;
  line.reserve(48 + record.name.size() + record.path.size());
  line.append(Hex8(written.id, record.lower)).append(record.separators[0]);
  const size_t attributes_at = line.size();
  line.append(Hex8(written.attributes, record.lower)).append(record.separators[1]).append("\"").append(record.name);
  const size_t name_close = line.size();
  line.append("\"").append(record.separators[2]);
  const size_t path_open = line.size();
  line.append("\"").append(record.path);
  const size_t path_close = line.size();
  line.append("\"").append(record.separators[3]);
  const size_t offset_at = line.size();
  line.append(Hex8(written.offset, record.lower));
  size_t size_at = kNone;
  if (packed) {
    line.append(record.separators[4]);
    size_at = line.size();
    line.append(Hex8(written.size, record.lower));
  }
  if (placed) {
    placed->line_begin = begin;
    placed->attributes_at = begin + attributes_at;
    placed->name_close = begin + name_close;
    placed->path_open = begin + path_open;
    placed->path_close = begin + path_close;
    placed->offset_at = begin + offset_at;
    placed->size_at = size_at == kNone ? kNone : begin + size_at;
  }
  line.append(record.line_end);
  return line;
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

// Appends comments, noting where each begins.
inline void Add_Comments(Listing& listing, const std::string& comments) {
  for (size_t i = 0; i < comments.size(); ++i) {
    if (comments[i] == '#' && (i == 0 || comments[i - 1] == '\n')) listing.comments.push_back(listing.bytes.size() + i);
  }
  listing.bytes += comments;
}

// A commented-out record once live: an older version of a live id, or an id no longer listed.
// Its offset and size are set with the places of the data.
struct Old_Record {
  Written written;  // its places are counted from its comment's '#'
  size_t slot = 0;  // the comments before record `slot` (after the last record: the record count)
  size_t at = 0;    // the place of its '#' among the comments of its slot
};

// Puts a commented-out record once live among the comments: an older version right before or
// after its live line, or an id no longer listed anywhere. In a packed listing it names the file
// itself, and its offset and size are set later to data that lies in the file; in a text map it
// names another file.
inline void Add_Old_Record(Draws& draws, bool packed, const std::vector<Record>& records,
                           std::vector<std::string>& comments_before, std::vector<Old_Record>& old_records) {
  const size_t k = draws.Below(static_cast<uint32_t>(records.size()));
  const bool no_longer_listed = draws.One_In(3);
  const uint32_t id = no_longer_listed ? 0x22010000u | draws.Below(0x10000) : records[k].written.id;
  size_t slot = no_longer_listed ? draws.Below(static_cast<uint32_t>(records.size() + 1)) : k;
  bool first_in_slot = false;
  if (!no_longer_listed && draws.One_In(2)) {
    slot = k + 1;  // right after its live line
    first_in_slot = true;
  } else if (no_longer_listed) {
    first_in_slot = draws.One_In(2);
  }
  Old_Record old;
  Written& written = old.written;
  std::string line = "#" + Hex8(id, draws.One_In(4)) + " ";
  written.attributes_at = line.size();
  line += "00020000 \"old";
  written.name_close = line.size();
  line += "\" ";
  written.path_open = line.size();
  line += std::string("\"") + (packed ? kPackedName : "textures/a.tga");
  written.path_close = line.size();
  line += "\" ";
  written.id = id;
  written.attributes = 0x00020000;
  written.parts = packed ? std::vector<std::string>{kPackedName} : std::vector<std::string>{"textures", "a.tga"};
  written.offset = packed ? 0 : draws.Next();
  old.slot = slot;
  written.offset_at = line.size();
  line += Hex8(written.offset, false);
  if (packed) {
    line += " ";
    written.size_at = line.size();
    line += Hex8(0, false);
    written.size = 0;
  }
  line += draws.One_In(2) ? "\r\n" : "\n";
  written.line_end = line.size();
  std::string& comments = comments_before[slot];
  old.at = first_in_slot ? 0 : comments.size();
  for (Old_Record& other : old_records) {  // the comment put first pushes those of its slot on
    if (other.slot == slot && first_in_slot) other.at += line.size();
  }
  comments.insert(old.at, line);
  old_records.push_back(old);
}

// Sets the offsets and sizes of a packed listing's commented-out records once live to data in the
// file: an own record's, or any bytes past the listing's text.
inline void Place_Old_Records(Draws& draws, std::vector<Old_Record>& old_records,
                              const std::vector<Record>& records, size_t text_size, size_t tail_size,
                              std::vector<std::string>& comments_before) {
  std::vector<uint32_t> own_offsets;
  for (const Record& record : records) {
    if (record.own) own_offsets.push_back(record.written.offset);
  }
  for (Old_Record& old : old_records) {
    if (old.written.size_at == kNone || tail_size == 0) continue;
    uint32_t offset = static_cast<uint32_t>(text_size + draws.Below(static_cast<uint32_t>(tail_size)));
    if (!own_offsets.empty() && draws.One_In(2)) {
      offset = own_offsets[draws.Below(static_cast<uint32_t>(own_offsets.size()))];
    }
    // Every own record holds a byte at least, so a byte or more lies past the offset.
    const uint32_t size = 1 + draws.Below(static_cast<uint32_t>(text_size + tail_size - offset));
    comments_before[old.slot].replace(old.at + old.written.offset_at, 8, Hex8(offset, false));
    comments_before[old.slot].replace(old.at + old.written.size_at, 8, Hex8(size, false));
    old.written.offset = offset;
    old.written.size = size;
  }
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
  records.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const bool own = listing.has_own && (i == first_own || draws.One_In(2));
    records.push_back(Make_Record(draws, own));
  }
  std::vector<std::string> comments_before(count + 1);
  for (std::string& comments : comments_before) comments = Comments(draws);
  std::vector<Old_Record> old_records;
  if ((!listing.packed || listing.has_own) && draws.One_In(3)) {
    for (uint32_t n = 1 + draws.Below(2); n > 0; --n) {
      Add_Old_Record(draws, listing.packed, records, comments_before, old_records);
    }
  }
  if (draws.One_In(6)) {
    comments_before[count] += "#22000099 00020000 \"old\" \"packed_rezmap_0.pck\" 00000000 00000010\n";
  }
  // A packed file without own records has a terminator: nothing else says where its listing
  // ends.
  Terminator terminator = Terminator::k1A;
  if (listing.packed && draws.One_In(3)) {
    terminator = listing.has_own && draws.One_In(2) ? Terminator::kNone : Terminator::kZero;
  }
  listing.terminated = terminator != Terminator::kNone;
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
  if (ends_in_comment) {
    comments_before[count] += "#" + Comment_Body(draws);
  } else if (last_line_end && draws.One_In(8)) {
    static const char* const kBlanks[] = {"\r\n", "  ", "\t\r\n\r\n"};
    comments_before[count] += draws.Pick(kBlanks);  // blank lines or spaces before the close
  }
  // The listing's text is of fixed width, so its length is known before the offsets are.
  size_t text_size = 0;
  for (size_t i = 0; i < count; ++i) {
    text_size += comments_before[i].size() + Line_Of(records[i], listing.packed).size();
  }
  text_size += comments_before[count].size();
  std::string tail;
  if (listing.packed) {
    tail = Packed_Tail(draws, records, text_size, listing.has_own, terminator);
    Place_Old_Records(draws, old_records, records, text_size, tail.size(), comments_before);
  } else if (!ends_in_comment) {
    tail = Text_Map_Tail(draws);
  }
  auto add_comments = [&](size_t slot) {
    for (const Old_Record& old : old_records) {
      if (old.slot != slot) continue;
      Written written = old.written;
      const size_t hash = listing.bytes.size() + old.at;
      for (size_t* place : {&written.line_begin, &written.line_end, &written.attributes_at, &written.name_close,
                            &written.path_open, &written.path_close, &written.offset_at}) {
        *place += hash;
      }
      if (written.size_at != kNone) written.size_at += hash;
      if (!listing.packed) written.size = kRezSizeToEnd;
      listing.old_records.push_back(written);
    }
    Add_Comments(listing, comments_before[slot]);
  };
  listing.records.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    add_comments(i);
    Written written = records[i].written;
    if (!listing.packed) written.size = kRezSizeToEnd;
    listing.bytes += Line_Of(records[i], listing.packed, listing.bytes.size(), &written);
    written.line_end = listing.bytes.size();
    listing.records.push_back(std::move(written));
  }
  add_comments(count);
  std::sort(listing.old_records.begin(), listing.old_records.end(),
            [](const Written& a, const Written& b) { return a.line_begin < b.line_begin; });
  listing.close = listing.bytes.size();
  listing.bytes += tail;
  return listing;
}

// Bytes written over, put in before the byte at `at`, or taken out (as many as `bytes` holds).
struct Edit {
  enum Kind { Over, Into, Out } kind = Over;
  size_t at = 0;
  std::string bytes;

  // The first and last places of the listing as drawn that the edit reaches; a byte put in lies
  // between the bytes at `at - 1` and `at`.
  size_t First() const { return kind == Into && at > 0 ? at - 1 : at; }
  size_t Last() const { return kind == Into ? at : at + bytes.size() - 1; }
};

// Bytes a typing habit or a disk puts where another was: a letter for a digit, a lost bit, a
// stray key.
inline constexpr char kSlipBytes[] = {'O', 'l', ' ', '\t', '\0', '\x1A', '\r',
                                      '\n', 'g', '"', '\xFF', '\x7F', '.', '-'};

// Damage to one record's line. Edits do not overlap; they are kept from the last place to the
// first, each at its place in the listing as drawn, and applied in that order.
struct Change {
  std::vector<Edit> edits;
  const char* shape = "";  // how it was drawn, for the words of a failure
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

inline char Slip_Byte(Draws& draws) { return draws.Pick(kSlipBytes); }

// One byte, or two together, written over, put in or taken out at any place of the line, its
// line end and the byte after it.
inline Change Near_Bytes(Draws& draws, const Listing& listing, const Written& record) {
  const size_t last = std::min(record.line_end, listing.bytes.size() - 1);
  const Edit::Kind kind = static_cast<Edit::Kind>(draws.Below(3));
  const size_t at = record.line_begin + draws.Below(static_cast<uint32_t>(last - record.line_begin + 1));
  const std::string first(1, static_cast<char>(Telling_Byte(draws)));
  Change change;
  if (draws.One_In(2)) {
    change.edits = {{kind, at, first}};
  } else if (kind == Edit::Into) {
    change.edits = {{kind, at, first + static_cast<char>(Telling_Byte(draws))}};
  } else {
    change.edits = {{kind, at + 1, std::string(1, static_cast<char>(Telling_Byte(draws)))}, {kind, at, first}};
  }
  change.shape = "near bytes";
  return change;
}

// One byte over a digit of the id, another over any later byte of the line, its line end
// included.
inline Change Apart_Bytes(Draws& draws, const Written& record) {
  const size_t digit = record.line_begin + draws.Below(8);
  const size_t later = digit + 1 + draws.Below(static_cast<uint32_t>(record.line_end - digit - 1));
  Change change;
  change.edits = {{Edit::Over, later, std::string(1, Slip_Byte(draws))},
                  {Edit::Over, digit, std::string(1, Slip_Byte(draws))}};
  change.shape = "bytes apart";
  return change;
}

// Where runs and fragments begin: from two bytes before the line to its last byte.
inline size_t Run_Start(Draws& draws, const Written& record) {
  const size_t first = record.line_begin >= 2 ? record.line_begin - 2 : 0;
  return first + draws.Below(static_cast<uint32_t>(record.line_end - first));
}

// Zero bytes or 0xFF written over, as a zeroed or erased sector leaves them: mostly short of the
// listing's close, now and then through it.
inline Change Run(Draws& draws, const Listing& listing, const Written& record) {
  const size_t at = Run_Start(draws, record);
  static const size_t kLong[] = {64, 512};
  size_t length = draws.One_In(3) ? draws.Pick(kLong) : 3 + draws.Below(14);
  const size_t end = draws.One_In(4) ? listing.bytes.size() : listing.close;
  length = std::min(length, end > at ? end - at : 1);
  Change change;
  change.edits = {{Edit::Over, at, std::string(length, draws.One_In(2) ? '\0' : '\xFF')}};
  change.shape = "run";
  return change;
}

// A piece of another record's line written over or put in, as a misplaced paste leaves it.
inline Change Fragment(Draws& draws, const Listing& listing, const Written& record) {
  std::string other = "22000099 00020000 \"q\" \"b\" 00000000 00000004\r\n";
  if (listing.records.size() > 1) {
    const Written* pick = &record;
    while (pick == &record) pick = &listing.records[draws.Below(static_cast<uint32_t>(listing.records.size()))];
    other = listing.bytes.substr(pick->line_begin, pick->line_end - pick->line_begin);
  }
  const size_t length = std::min<size_t>(other.size(), 3 + draws.Below(14));
  const std::string piece = other.substr(draws.Below(static_cast<uint32_t>(other.size() - length + 1)), length);
  const size_t at = Run_Start(draws, record);
  Change change;
  if (draws.One_In(2)) {
    change.edits = {{Edit::Into, at, piece}};
  } else {
    change.edits = {{Edit::Over, at, piece.substr(0, listing.bytes.size() - at)}};
  }
  change.shape = "fragment";
  return change;
}

}  // namespace detail

inline Change Make_Change(Draws& draws, const Listing& listing) {
  const size_t count = listing.records.size();
  // The last record takes at least a quarter of the changes.
  const Written& record = listing.records[draws.One_In(4) ? count - 1 : draws.Below(static_cast<uint32_t>(count))];
  switch (draws.Below(10)) {
    case 0: case 1: case 2: return detail::Near_Bytes(draws, listing, record);
    case 3: case 4: return detail::Apart_Bytes(draws, record);
    case 5: case 6: case 7: return detail::Run(draws, listing, record);
    default: return detail::Fragment(draws, listing, record);
  }
}

// The bytes after the change, written into `changed`, whose room a caller applying many changes
// reuses.
inline void Apply(const std::string& bytes, const Change& change, std::string& changed) {
  changed.assign(bytes);
  for (const Edit& edit : change.edits) {
    if (edit.at > changed.size() || (edit.kind != Edit::Into && edit.at == changed.size())) continue;
    if (edit.kind == Edit::Over) {
      changed.replace(edit.at, std::min(edit.bytes.size(), changed.size() - edit.at), edit.bytes);
    }
    if (edit.kind == Edit::Into) changed.insert(edit.at, edit.bytes);
    if (edit.kind == Edit::Out) changed.erase(edit.at, edit.bytes.size());
  }
}

inline std::string Apply(const std::string& bytes, const Change& change) {
  std::string changed;
  Apply(bytes, change, changed);
  return changed;
}

// Where a byte of the listing lies after the change (a byte taken out: where its place went).
inline size_t Moved(const Change& change, size_t at) {
  size_t moved = at;
  for (const Edit& edit : change.edits) {  // from the last place to the first
    if (edit.kind == Edit::Into && edit.at <= at) moved += edit.bytes.size();
    if (edit.kind == Edit::Out && edit.at < at) moved -= std::min(edit.bytes.size(), at - edit.at);
  }
  return moved;
}

// The file listings are read through: one file held in memory (a regular file to stdio and
// fstat, with no disk under it), written over for each reading, so that the many listings read
// through a file cost neither disk writes nor a new file each. Where the system has no such file,
// one on disk.
inline FILE* Listing_File() {
  static FILE* const file = [] {
    const int fd = memfd_create("rez_listing", MFD_CLOEXEC);
    if (fd < 0) return std::tmpfile();
    FILE* opened = fdopen(fd, "w+b");
    if (!opened) close(fd);
    return opened;
  }();
  return file;
}

// Makes the listing file hold `bytes` alone, to be read from its first byte.
inline bool Fill_Listing_File(FILE* file, const std::string& bytes) {
  if (!file) return false;
  std::clearerr(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) return false;
  if (ftruncate(fileno(file), static_cast<off_t>(bytes.size())) != 0) return false;
  std::rewind(file);
  return true;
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
  FILE* file = Listing_File();
  if (!Fill_Listing_File(file, bytes)) {
    map.complete = false;
    map.damage = "no temporary file";
    return map;
  }
  RezByteSource source(file);
  Parse_Rez_Text_Map(source, packed, map, names_listing_file);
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
  records.reserve(map.records.size());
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

// A record a reading gave, as the property judges it: its path's texts are held once for all the
// records of the same path, so that a long reading is judged without a copy of every path.
struct Read_Record {
  uint32_t id = 0;
  uint32_t attributes = 0;
  const std::vector<std::string>* parts = nullptr;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// The records a reading gave, as Records_Of gives them; each path's texts are kept in `paths`.
inline std::vector<Read_Record> Read_Records_Of(const RezTextMap& map, std::vector<std::vector<std::string>>& paths) {
  std::vector<Read_Record> records;
  records.reserve(map.records.size());
  paths.clear();
  paths.reserve(map.records.size());  // never moved: the records point into it
  std::vector<const RezRecord*> path_of;  // a record of each path in `paths`
  for (const RezRecord& record : map.records) {
    size_t path = 0;
    while (path < path_of.size() && !std::equal(std::begin(record.components), std::end(record.components),
                                                std::begin(path_of[path]->components))) {
      ++path;
    }
    if (path == path_of.size()) {
      std::vector<std::string> parts;
      for (uint16_t number : record.components) {
        if (number == 0) break;
        parts.push_back(number <= map.components.size() ? map.components[number - 1] : "?");
      }
      paths.push_back(std::move(parts));
      path_of.push_back(&record);
    }
    Read_Record read;
    read.id = record.id;
    read.attributes = (uint32_t{record.flags} << 24) | (uint32_t{record.type} << 16) |
                      (uint32_t{record.attributes[0]} << 8) | record.attributes[1];
    read.parts = &paths[path];
    read.offset = record.offset;
    read.size = record.size;
    records.push_back(read);
  }
  return records;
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

inline bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool Is_Hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool Reaches(const Edit& edit, size_t first, size_t last) {
  return edit.Last() >= first && edit.First() <= last;
}

inline bool Reaches(const Change& change, size_t first, size_t last) {
  return std::any_of(change.edits.begin(), change.edits.end(), [&](const Edit& e) { return Reaches(e, first, last); });
}

// What the change may alter of one record and still go unnamed: besides the values written, the
// values each field may be read with (1), or any (7).
struct Latitude {
  bool touched = false;
  bool any = false;
  std::vector<uint32_t> ids;
  std::vector<uint32_t> attributes;
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> sizes;
  std::vector<std::vector<std::string>> paths;
  // The values of eight hex digits that stand together in the changed line after the path's
  // opening quote: an own offset read from these alone may move the data's start (1).
  std::vector<uint32_t> line_digits;
};

// Whether the change wrote a hex digit over any byte from `first` to `last`.
inline bool Writes_A_Digit(const Change& change, size_t first, size_t last) {
  for (const Edit& edit : change.edits) {
    if (edit.kind != Edit::Over) continue;
    for (size_t i = 0; i < edit.bytes.size(); ++i) {
      if (edit.at + i >= first && edit.at + i <= last && Is_Hex(edit.bytes[i])) return true;
    }
  }
  return false;
}

// Whether the change put bytes in, took bytes out, or wrote a hex digit over any byte, from
// `first` to `last`.
inline bool Shifts_Digits(const Change& change, size_t first, size_t last) {
  const bool moved = std::any_of(change.edits.begin(), change.edits.end(), [&](const Edit& e) {
    return e.kind != Edit::Over && e.at >= first && e.at <= last;
  });
  return moved || Writes_A_Digit(change, first, last);
}

// The value of eight hex digits that stand at `at` of the changed listing, if they do.
inline bool Hex_At(const std::string& changed, size_t at, uint32_t& value) {
  if (at > changed.size() || changed.size() - at < 8) return false;
  value = 0;
  for (size_t i = at; i < at + 8; ++i) {
    const char c = changed[i];
    if (!Is_Hex(c)) return false;
    const uint32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = (value << 4) | digit;
  }
  return true;
}

// A field whose digits the change wrote a hex digit over may be read as the digits that then
// stand in its place.
inline void Allow_Digits_In_Place(const Change& change, const std::string& changed, size_t at,
                                  std::vector<uint32_t>& values) {
  uint32_t value = 0;
  if (Writes_A_Digit(change, at, at + 7) && Hex_At(changed, Moved(change, at), value)) values.push_back(value);
}

// The paths a reader may find in the record's changed line: the bytes between any two quotes that
// stand next to each other there (the change may have moved the path's quotes).
inline void Allow_Changed_Path(const Written& record, const Change& change, const std::string& changed,
                               std::vector<std::vector<std::string>>& paths) {
  const size_t end = std::min(Moved(change, record.line_end), changed.size());
  size_t open = changed.find('"', Moved(change, record.line_begin));
  while (open < end) {
    const size_t close = changed.find('"', open + 1);
    if (close == std::string::npos || close >= end) return;
    std::vector<std::string> parts;
    if (Split_Rez_Path(changed.substr(open + 1, close - open - 1), parts)) paths.push_back(parts);
    open = close;
  }
}

// Whether the change left the listing's byte at `at` in place: took it not out, and wrote over it
// nothing but itself.
inline bool Left_In_Place(const Listing& listing, const Change& change, size_t at) {
  return std::none_of(change.edits.begin(), change.edits.end(), [&](const Edit& edit) {
    if (edit.kind == Edit::Into || at < edit.at || at >= edit.at + edit.bytes.size()) return false;
    return edit.kind == Edit::Out || edit.bytes[at - edit.at] != listing.bytes[at];
  });
}

// Where the first line after `line_end` that holds a record or a comment begins; kNone where only
// blanks lie between it and the listing's close.
inline size_t Next_Line(const Listing& listing, size_t line_end) {
  for (size_t at = line_end; at < listing.close; ++at) {
    if (!Is_Blank(listing.bytes[at])) return at;
  }
  return kNone;
}

// Where the record's line, as the change left it, ends for the digits of its fields: at the first
// LF that then stands after its path's opening quote, and at the first byte of the record or
// comment after it, or of the listing's close, where the change left that byte in place. Where the
// change wrote over or took out that byte, what is left of the line it began runs on in this one.
inline size_t Changed_Line_End(const Listing& listing, const Written& record, const Change& change,
                               const std::string& changed) {
  size_t end = std::min(changed.find('\n', Moved(change, record.path_open)), changed.size());
  for (size_t stop : {Next_Line(listing, record.line_end), listing.close}) {
    if (stop < listing.bytes.size() && Left_In_Place(listing, change, stop)) end = std::min(end, Moved(change, stop));
  }
  return end;
}

inline Latitude Latitude_Of(const Listing& listing, const Written& record, const Change& change,
                            const std::string& changed) {
  Latitude latitude;
  latitude.touched = Reaches(change, record.line_begin, record.line_end);
  if (!latitude.touched) return latitude;
  Allow_Digits_In_Place(change, changed, record.line_begin, latitude.ids);
  Allow_Digits_In_Place(change, changed, record.attributes_at, latitude.attributes);
  Allow_Digits_In_Place(change, changed, record.offset_at, latitude.offsets);
  if (record.size_at != kNone) Allow_Digits_In_Place(change, changed, record.size_at, latitude.sizes);
  if (Shifts_Digits(change, record.path_open, record.line_end)) {
    // Eight digits that stand together anywhere in the changed line from the path's opening quote
    // on: the next line's id is none of them.
    const size_t end = Changed_Line_End(listing, record, change, changed);
    for (size_t at = Moved(change, record.path_open); at + 8 <= end; ++at) {
      uint32_t value = 0;
      if (!Hex_At(changed, at, value)) continue;
      latitude.line_digits.push_back(value);
    }
    latitude.offsets.insert(latitude.offsets.end(), latitude.line_digits.begin(), latitude.line_digits.end());
    latitude.sizes.insert(latitude.sizes.end(), latitude.line_digits.begin(), latitude.line_digits.end());
  }
  if (Reaches(change, record.path_open, record.path_close)) Allow_Changed_Path(record, change, changed, latitude.paths);
  return latitude;
}

template <typename T>
bool Allowed(const T& read, const T& written, const std::vector<T>& others) {
  return read == written || std::find(others.begin(), others.end(), read) != others.end();
}

inline bool Read_As(const Written& written, const Read_Record& read, const Latitude& latitude) {
  if (latitude.any) return true;
  return Allowed(read.id, written.id, latitude.ids) &&
         Allowed(read.attributes, written.attributes, latitude.attributes) &&
         Allowed(*read.parts, written.parts, latitude.paths) && Allowed(read.offset, written.offset, latitude.offsets) &&
         Allowed(read.size, written.size, latitude.sizes);
}

// Whether a '#' at `at` of the changed listing begins a comment: where a record may begin (from
// the byte after a record's last separator to the next record's first digit), at the listing's
// first byte or after a blank; and at a line's start after a line end the change put into an id,
// as the reading stops at that line end and takes the lines after it as what follows a stop.
// Inside a record's other fields, and right after a separator that is no blank, a '#' begins
// none.
inline bool Begins_A_Comment(const Listing& listing, const Change& change, const std::string& changed, size_t at) {
  if (at == 0) return true;
  const char c = changed[at - 1];
  const bool line_start = c == '\r' || c == '\n';
  if (!Is_Blank(c)) return false;
  size_t from = 0;
  bool one_byte_line_end = false;  // the record before ends in its separator alone
  for (const Written& record : listing.records) {
    size_t begin = Moved(change, record.line_begin);
    // After a line end of one byte, a blank is skipped as its second byte.
    if (one_byte_line_end && begin < changed.size() && Is_Blank(changed[begin])) ++begin;
    if (at >= from && at <= begin) return true;
    if (line_start && at > begin && at <= Moved(change, record.line_begin + 8)) return true;
    from = Moved(change, record.Last_Field_At() + 8) + 1;
    one_byte_line_end = record.Last_Field_At() + 9 == record.line_end;
  }
  return at >= from;
}

// Marks the records whose lines, after the change, meet the comment whose '#' is at `hash`, which
// runs through the next LF.
inline void Mark_Commented(const Listing& listing, const Change& change, const std::string& changed, size_t hash,
                           std::vector<bool>& missing) {
  size_t end = changed.find('\n', hash);
  if (end == std::string::npos) end = changed.size();
  for (size_t i = 0; i < listing.records.size(); ++i) {
    const Written& record = listing.records[i];
    if (Moved(change, record.line_begin) <= end && Moved(change, record.line_end) > hash) missing[i] = true;
  }
}

// 2. A '#' the change put where it begins a comment. 3. A written comment whose line feed the
// change reached.
inline void Mark_Comments(const Listing& listing, const Change& change, const std::string& changed,
                          std::vector<bool>& missing) {
  for (const Edit& edit : change.edits) {
    if (edit.kind == Edit::Out) continue;
    const size_t moved = edit.kind == Edit::Into ? Moved(change, edit.at) - edit.bytes.size() : Moved(change, edit.at);
    for (size_t i = 0; i < edit.bytes.size() && moved + i < changed.size(); ++i) {
      if (edit.bytes[i] == '#' && Begins_A_Comment(listing, change, changed, moved + i)) {
        Mark_Commented(listing, change, changed, moved + i, missing);
      }
    }
  }
  for (size_t hash : listing.comments) {
    const size_t line_feed = listing.bytes.find('\n', hash);
    if (line_feed == std::string::npos || !Reaches(change, hash, line_feed)) continue;
    const size_t moved = Moved(change, hash);
    if (moved < changed.size() && changed[moved] == '#') Mark_Commented(listing, change, changed, moved, missing);
  }
}

// 5. A record whose id, at its first byte or after some of its digits, reads on into a 0x00, a
// 0x1A or 0xFF among its eight bytes, its last fields changed too.
inline bool Closed_In_Its_Id(const Written& record, const Change& change, const std::string& changed) {
  if (!Reaches(change, record.path_open, record.Last_Field_At() + 7)) return false;
  size_t at = Moved(change, record.line_begin);
  for (const Edit& edit : change.edits) {  // bytes put in before the first digit come first
    if (edit.kind == Edit::Into && edit.at == record.line_begin) at -= edit.bytes.size();
  }
  const size_t end = std::min(changed.size(), at + 8);  // the byte after the id is its separator
  while (at < end && Is_Hex(changed[at])) ++at;
  if (at >= end) return false;
  const unsigned char c = static_cast<unsigned char>(changed[at]);
  return c == 0x00 || c == 0x1A || c == 0xFF;
}

// 6. A run of zero bytes that leaves only blanks and zero bytes after it up to the next 0x1A or
// the listing's close, or of 0xFF through the close: where it begins.
inline size_t Closing_Run_Start(const Listing& listing, const Change& change) {
  for (const Edit& edit : change.edits) {
    if (edit.kind != Edit::Over || edit.bytes.size() < 3) continue;
    const size_t end = edit.at + edit.bytes.size();
    if (edit.bytes[0] == '\xFF' && end > listing.close) return edit.at;
    if (edit.bytes[0] != '\0') continue;
    bool covers = true;
    for (size_t i = end; i < listing.close && covers && listing.bytes[i] != '\x1A'; ++i) {
      const char c = listing.bytes[i];
      covers = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
    }
    if (covers) return edit.at;
  }
  return kNone;
}

// 4. Whether a 0x1A lies where a packed listing without own records may end after a change: at or
// before the first byte of record `lost`, from the separator after the last field of the record
// before it as a reader reads it; or after a byte that stops the record at its first (no hex
// digit, no '#'), with only blanks and zero bytes between.
inline bool Terminator_Before(const Listing& listing, const Change& change, const std::string& changed,
                              size_t lost) {
  // The byte after the eight digits a reader takes for the last field: a digit put into the
  // field pushes its last digit into the separator's place.
  const size_t from = lost == 0 ? 0 : Moved(change, listing.records[lost - 1].Last_Field_At()) + 8;
  const size_t begin = std::min(changed.size(), Moved(change, listing.records[lost].line_begin));
  for (size_t at = from; at <= begin && at < changed.size(); ++at) {
    if (changed[at] == '\x1A') return true;
  }
  if (begin >= changed.size() || Is_Hex(changed[begin]) || changed[begin] == '#') return false;
  for (size_t at = begin + 1; at < changed.size(); ++at) {
    const char c = changed[at];
    if (c == '\x1A') return true;
    if (!Is_Blank(c) && c != '\0') return false;
  }
  return false;
}

// A record a reading may hold, in the listing's order: as written or within its latitude; it may
// be missing, and the reading may end before it. The record and its latitude are held where the
// caller keeps them.
struct Expected {
  const Written* record = nullptr;
  const Latitude* latitude = nullptr;
  bool may_miss = false;
  bool may_end = false;
};

// Whether `read` holds the expected records in order, each read as written or within its
// latitude, but for records that may be missing, and but for every record from one where the
// reading may end early.
inline bool Matches(const std::vector<Expected>& expected, const std::vector<Read_Record>& read) {
  // The numbers of records read that the expected ones before `i` can account for.
  // Both lists are kept for the whole walk, so that a long listing allocates them once.
  std::vector<size_t> reached = {0};
  std::vector<size_t> next;
  for (size_t i = 0; i < expected.size() && !reached.empty(); ++i) {
    const Expected& one = expected[i];
    if (one.may_end && std::find(reached.begin(), reached.end(), read.size()) != reached.end()) return true;
    next.clear();
    for (size_t j : reached) {
      if (j < read.size() && Read_As(*one.record, read[j], *one.latitude)) next.push_back(j + 1);
      if (one.may_miss) next.push_back(j);
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    reached.swap(next);
  }
  return std::find(reached.begin(), reached.end(), read.size()) != reached.end();
}

}  // namespace detail

// Whether a silent reading of a changed listing loses or alters only what the change may: the
// list in this file's head, in its order.
inline bool Silent_Reading_Holds(const Listing& listing, const Change& change, const std::string& changed,
                                 const RezTextMap& map) {
  using namespace detail;
  const size_t count = listing.records.size();
  std::vector<Latitude> latitudes;
  latitudes.reserve(count);
  for (const Written& record : listing.records) {
    latitudes.push_back(Latitude_Of(listing, record, change, changed));
  }
  std::vector<bool> missing(count, false);
  Mark_Comments(listing, change, changed, missing);  // 2 and 3
  // 4: with no own record left untouched, the reading may end at a 0x1A before a record.
  bool own_untouched = false;
  for (size_t i = 0; i < count; ++i) {
    own_untouched = own_untouched || (Names_Packed(listing.records[i].parts) && !latitudes[i].touched);
  }
  std::vector<bool> may_end_at(count, false);
  for (size_t i = 0; i < count; ++i) {
    if (listing.packed && !own_untouched) may_end_at[i] = Terminator_Before(listing, change, changed, i);
    if (Closed_In_Its_Id(listing.records[i], change, changed)) missing[i] = true;  // 5
  }
  // 1, its last sentence: an own record read with an offset no own record was written with, read
  // from digits that then stand together in the changed line that holds it, says that the data
  // begins there, and the lines from there on read as data. The line that holds a record read is
  // that of a record written it reads as by the first two sentences of 1: its other fields as
  // written or as they allow, its offset among that line's digits. No other offset says so: one
  // that stands only in another line, a revived comment's, or one read altered under 7.
  std::vector<std::vector<std::string>> paths;
  const std::vector<Read_Record> read = Read_Records_Of(map, paths);
  std::vector<uint32_t> own_offsets;  // sorted, so that each record read looks its offset up once
  for (const Written& w : listing.records) {
    if (Names_Packed(w.parts)) own_offsets.push_back(w.offset);
  }
  std::sort(own_offsets.begin(), own_offsets.end());
  size_t moved_data_start = kNone;
  for (const Read_Record& record : read) {
    if (!Names_Packed(*record.parts) || std::binary_search(own_offsets.begin(), own_offsets.end(), record.offset)) {
      continue;
    }
    bool from_line_digits = false;
    for (size_t i = 0; i < count && !from_line_digits; ++i) {
      const Latitude& latitude = latitudes[i];  // as 1 gives it: 7 has widened none yet
      from_line_digits = std::find(latitude.line_digits.begin(), latitude.line_digits.end(), record.offset) !=
                             latitude.line_digits.end() &&
                         Read_As(listing.records[i], record, latitude);
    }
    if (from_line_digits) moved_data_start = std::min<size_t>(moved_data_start, record.offset);
  }
  const size_t run = Closing_Run_Start(listing, change);  // 6
  const bool last_line_reached = listing.packed && !listing.terminated && latitudes[count - 1].touched;
  bool touched_before = false;
  for (size_t i = 0; i < count; ++i) {
    touched_before = touched_before || latitudes[i].touched;
    if (run != kNone && listing.records[i].line_end > run) missing[i] = true;
    if (moved_data_start != kNone && Moved(change, listing.records[i].line_end) > moved_data_start) missing[i] = true;
    if (last_line_reached && touched_before) missing[i] = latitudes[i].any = true;  // 7
  }
  // 3, its last sentence: where the change took a comment's '#' away, the record it holds may be
  // read in its place, with its fields as written or as the first two sentences of 1 allow where the
  // change reached them; its line begins at the id's first digit.
  // The revived records and their latitudes are kept here, reserved whole so that `expected` may
  // point at them.
  std::vector<Written> revived;
  std::vector<Latitude> revived_latitudes;
  revived.reserve(listing.old_records.size());
  revived_latitudes.reserve(listing.old_records.size());
  std::vector<Expected> expected;
  expected.reserve(count + listing.old_records.size());
  size_t old = 0;
  for (size_t i = 0; i <= count; ++i) {
    for (; old < listing.old_records.size() &&
           (i == count || listing.old_records[old].line_begin < listing.records[i].line_begin);
         ++old) {
      // What then stands where the change took out the '#' or wrote another byte over it is no
      // comment.
      if (Left_In_Place(listing, change, listing.old_records[old].line_begin)) continue;
      revived.push_back(listing.old_records[old]);
      ++revived.back().line_begin;
      revived_latitudes.push_back(Latitude_Of(listing, revived.back(), change, changed));
      expected.push_back({&revived.back(), &revived_latitudes.back(), true, false});
    }
    if (i < count) expected.push_back({&listing.records[i], &latitudes[i], missing[i], may_end_at[i]});
  }
  return Matches(expected, read);
}

inline std::string Describe(const Change& change) {
  static const char* const kKinds[] = {"written over", "put in", "taken out"};
  std::string text = change.shape[0] ? std::string(change.shape) + ": " : "";
  for (const Edit& edit : change.edits) {
    char what[64];
    std::snprintf(what, sizeof what, "%s%zu byte(s) %s at %zu: ", &edit == &change.edits[0] ? "" : "; ",
                  edit.bytes.size(), kKinds[edit.kind], edit.at);
    text += what + (edit.kind == Edit::Out ? std::string() : Printable(edit.bytes.substr(0, 16)));
  }
  return text;
}

// Checks the property on one change of a valid listing; empty when it holds, else what failed
// with the bytes that show it. The changed bytes are written into `changed`, whose room a caller
// checking many changes reuses.
inline std::string Check_Change(const Listing& listing, const Change& change, bool through_file,
                                std::string& changed) {
  Apply(listing.bytes, change, changed);
  RezTextMap map;
  std::string failure;
  if (!Read_Both(changed, listing.packed, through_file, map, failure)) return failure;
  if (Named(map) || Silent_Reading_Holds(listing, change, changed, map)) return "";
  std::string written;
  for (const Written& record : listing.records) written += Describe(record) + "; ";
  return Describe(change) + " lost or altered records silently: read " + Summary(map) + " where " + written +
         "were written: " + Printable(changed);
}

inline std::string Check_Change(const Listing& listing, const Change& change, bool through_file) {
  std::string changed;
  return Check_Change(listing, change, through_file, changed);
}

// Checks that a listing is read whole and silently; empty when it is.
inline std::string Check_Valid(const Listing& listing, bool through_file) {
  RezTextMap whole;
  std::string failure;
  if (!Read_Both(listing.bytes, listing.packed, through_file, whole, failure)) return failure;
  const detail::Latitude as_written;
  std::vector<detail::Expected> exactly;
  exactly.reserve(listing.records.size());
  for (const Written& record : listing.records) exactly.push_back({&record, &as_written, false, false});
  std::vector<std::vector<std::string>> paths;
  if (!Named(whole) && detail::Matches(exactly, Read_Records_Of(whole, paths))) return "";
  return "valid listing read as " + Summary(whole) + ": " + Printable(listing.bytes);
}

// Checks the property on one listing and `changes` changes of it; empty when it holds, else
// what failed with the bytes that show it.
inline std::string Check(Draws& draws, int changes, bool through_file) {
  const Listing listing = Make_Listing(draws);
  std::string failure = Check_Valid(listing, through_file);
  std::string changed;
  for (int i = 0; i < changes && failure.empty(); ++i) {
    failure = Check_Change(listing, Make_Change(draws, listing), through_file, changed);
  }
  return failure;
}

}  // namespace rez_property
