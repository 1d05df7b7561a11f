#include "runtime/src/libksresource/rez_map_format.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <sys/stat.h>
#include <zlib.h>

namespace {

enum class Field { Ok, End, Bad };

int Hex_Digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What the reading of a record's id saw besides its value.
struct Id_Reading {
  int digits = 0;                     // digits read
  bool comment_after_digits = false;  // a comment began after some of them: the record was begun
  RezByteSource::Place line_start;    // where the line after the last comment begins
  uint64_t begins = 0;                // where its first byte that is no comment's lies (or the end)
};

// Eight hexadecimal digits, most significant first. A "#" where a digit is expected starts a
// comment that runs through the next line feed (unless `comments` is false: then it is a byte
// like any other). At the end of the input the digits read so far are the high digits of the
// value.
Field Read_Hex8(RezByteSource& source, uint32_t& value, bool comments = true, Id_Reading* id = nullptr) {
  value = 0;
  int count = 0;
  while (count < 8) {
    int c = source.Next();
    if (c == '#' && comments) {
      if (id && count > 0) id->comment_after_digits = true;
      do c = source.Next(); while (c >= 0 && c != '\n');
      if (id && c < 0 && count == 0) id->begins = source.Offset();
      if (c < 0) return Field::End;
      if (id) id->line_start = source.Here();
      continue;
    }
    if (id && count == 0) id->begins = c < 0 ? source.Offset() : source.Offset() - 1;
    if (c < 0) {
      if (count > 0) value <<= 4 * (8 - count);
      return Field::End;
    }
    int digit = Hex_Digit(c);
    if (digit < 0) return Field::Bad;
    value = (value << 4) | static_cast<uint32_t>(digit);
    ++count;
    if (id) id->digits = count;
  }
  return Field::Ok;
}

Field Read_Separator(RezByteSource& source) { return source.Next() < 0 ? Field::End : Field::Ok; }

bool Is_Line_End(int c) { return c == '\r' || c == '\n'; }

bool Is_Blank(int c) { return c == ' ' || c == '\t' || Is_Line_End(c); }

// Bytes no name or path holds: a zero byte, a line end, a terminating byte. A quoted text that
// meets one was damaged (a zeroed sector, a line end put in), and reading on to a later quote
// would give its record another record's path and data.
bool Holds_No_Name(int c) { return c == 0 || Is_Line_End(c) || c == 0x1A; }

// A double-quoted text followed by one separator; a byte no name or path holds does not parse,
// nor do two 0xFF together: an erased sector leaves a run of them, while a name written where
// file names are Latin-1 may hold one 'ÿ' among its other bytes.
Field Read_Quoted(RezByteSource& source, std::string& text) {
  text.clear();
  int c = source.Next();
  if (c < 0) return Field::End;
  if (c != '"') return Field::Bad;
  while ((c = source.Next()) != '"') {
    if (c < 0) return Field::End;
    if (Holds_No_Name(c) || (c == 0xFF && source.Peek() == 0xFF)) return Field::Bad;
    text.push_back(static_cast<char>(c));
  }
  return Read_Separator(source);
}

// Skips the line end after a record's last separator: one more blank (a space, a tab, a CR or
// an LF), unless it lies at `data_start`, where a packed file's data begins. A two-character line
// end (CR LF, tab tab) is thus the separator and the skipped blank, and a one-character one (LF
// alone, CR alone) is the separator itself. Any other byte is left to begin the next record: a
// digit or a comment's "#", or a byte that may end the listing (a terminator, the first byte of
// data, damage).
void Skip_Line_End(RezByteSource& source, uint64_t data_start) {
  if (source.Offset() >= data_start) return;
  const int c = source.Next();
  if (c < 0 || Is_Blank(c)) return;
  source.Unget(c);
}

// A record whose fields all parsed, before it is kept or left out.
struct Listed_Record {
  uint32_t id = 0;
  uint32_t attributes = 0;
  uint32_t offset = 0;
  uint32_t size = kRezSizeToEnd;
  bool path_fits = false;          // the path splits within the format's limits
  std::vector<std::string> parts;  // its component texts
};

bool Add_Record(RezTextMap& map, const Listed_Record& listed) {
  const uint32_t id = listed.id;
  const uint32_t attributes = listed.attributes;
  const std::vector<std::string>& parts = listed.parts;
  const uint8_t flags = static_cast<uint8_t>(attributes >> 24);
  const uint8_t type = static_cast<uint8_t>(attributes >> 16);
  if (type > kRezMaxType || (flags & kRezFlagSizeReader)) {
    char text[120];
    if (type > kRezMaxType) {
      std::snprintf(text, sizeof text, "Resource ID (%x): unknown type %u (0 to %u); left out.\n", id,
                    static_cast<unsigned>(type), static_cast<unsigned>(kRezMaxType));
    } else {
      std::snprintf(text, sizeof text, "Resource ID (%x): its size needs a size reader, which this program has not; "
                    "left out.\n", id);
    }
    map.left_out.push_back({id, text});
    return false;
  }
  if (!listed.path_fits) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Resource ID (%x): path has more than %d components or one longer than %zu characters.\n",
                  id, kRezMaxPathComponents, kRezMaxComponentLength);
    map.left_out.push_back({id, text});
    return false;
  }
  size_t new_parts = 0;
  for (const std::string& part : parts) new_parts += map.component_numbers.count(part) ? 0 : 1;
  if (map.components.size() + new_parts > 0xFFFF) {
    char text[120];
    std::snprintf(text, sizeof text, "Resource ID (%x): more than 65535 different path components; left out.\n", id);
    map.left_out.push_back({id, text});
    return false;
  }
  RezRecord record;
  record.id = id;
  for (size_t i = 0; i < parts.size(); ++i) {
    auto found = map.component_numbers.find(parts[i]);
    if (found == map.component_numbers.end()) {
      map.components.push_back(parts[i]);
      found = map.component_numbers.emplace(parts[i], static_cast<uint16_t>(map.components.size())).first;
    }
    record.components[i] = found->second;
  }
  record.flags = static_cast<uint8_t>(attributes >> 24);
  record.type = static_cast<uint8_t>(attributes >> 16);
  record.attributes[0] = static_cast<uint8_t>(attributes >> 8);
  record.attributes[1] = static_cast<uint8_t>(attributes);
  record.offset = listed.offset;
  record.size = listed.size;
  map.records.push_back(record);
  return true;
}

// Writes little-endian fields into a block sized beforehand.
struct Map_Writer {
  uint8_t* at;

  void U8(uint8_t v) { *at++ = v; }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Bytes(const void* data, size_t size) {
    if (size > 0) std::memcpy(at, data, size);
    at += size;
  }
};

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

RezRecord Decode_Record(const uint8_t* p) {
  RezRecord record;
  record.id = Get32(p);
  for (int i = 0; i < kRezMaxPathComponents; ++i) record.components[i] = Get16(p + 4 + 2 * i);
  record.flags = p[24];
  record.type = p[25];
  record.attributes[0] = p[26];
  record.attributes[1] = p[27];
  record.offset = Get32(p + 28);
  record.size = Get32(p + 32);
  return record;
}

bool Fail(std::string& error, const char* reason) {
  error = reason;
  return false;
}

bool Check_Components(const RezMapData& data, std::string& error) {
  for (uint32_t offset : data.component_offsets) {
    if (offset >= data.string_pool.size()) return Fail(error, "component offset outside the string pool");
    const char* text = data.string_pool.data() + offset;
    size_t room = data.string_pool.size() - offset;
    size_t length = strnlen(text, room);
    if (length == room) return Fail(error, "component text not terminated");
    if (length > kRezMaxComponentLength) return Fail(error, "component text too long");
  }
  return true;
}

bool Check_Record(const RezMapData& data, const RezRecord& record, std::string& error) {
  for (uint16_t number : record.components) {
    if (number > data.component_offsets.size()) return Fail(error, "record names a missing component");
  }
  if (record.type > kRezMaxType) return Fail(error, "record of an unknown resource type");
  if (record.flags & kRezFlagSizeReader) return Fail(error, "record needs a size reader");
  return true;
}

bool Check_Buckets(const RezMapData& data, std::string& error) {
  const uint64_t area = uint64_t{data.records.size()} * kRezRecordSize;
  // Every record belongs to exactly one bucket: the counts add up to the records.
  uint64_t counted = 0;
  for (const RezMapBucket& bucket : data.buckets) counted += bucket.count;
  if (counted != data.records.size()) return Fail(error, "bucket counts do not add up to the records");
  for (size_t b = 0; b < kRezMapBucketCount; ++b) {
    const RezMapBucket& bucket = data.buckets[b];
    if (bucket.count == 0) continue;
    if (bucket.first_offset % kRezRecordSize != 0 ||
        bucket.first_offset + uint64_t{bucket.count} * kRezRecordSize > area) {
      return Fail(error, "bucket outside the record area");
    }
    size_t first = bucket.first_offset / kRezRecordSize;
    for (size_t i = first; i < first + bucket.count; ++i) {
      if (Rez_Map_Bucket(data.records[i].id) != b) return Fail(error, "record in the wrong bucket");
    }
  }
  return true;
}

}  // namespace

const char* RezMapData::Component(uint16_t number) const {
  if (number == 0 || number > component_offsets.size()) return nullptr;
  uint32_t offset = component_offsets[number - 1];
  if (offset >= string_pool.size()) return nullptr;
  return string_pool.data() + offset;
}

bool RezByteSource::Refill() {
  if (!m_File) return false;
  size_t count = std::fread(m_Buffer, 1, sizeof m_Buffer, m_File);
  if (count == 0) return false;
  m_Data = m_Buffer;
  m_End = m_Buffer + count;
  return true;
}

uint64_t RezByteSource::Size() const {
  if (!m_File) return static_cast<uint64_t>(m_End - m_Begin);
  struct stat info {};
  if (m_File_Start < 0 || fstat(fileno(m_File), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < m_File_Start) {
    return UINT64_MAX;
  }
  return static_cast<uint64_t>(info.st_size - m_File_Start);
}

bool RezByteSource::Rewind() {
  if (m_File) {
    if (m_File_Start < 0 || std::fseek(m_File, m_File_Start, SEEK_SET) != 0) return false;
    m_Data = m_End = nullptr;
  } else {
    m_Data = m_Begin;
  }
  m_Pushed = kNothing;
  m_Offset = 0;
  m_Line = 1;
  m_Last = -1;
  return true;
}

bool RezByteSource::Return_To(const Place& place) {
  // The bytes taken from memory or the file so far: a byte given back was taken all the same.
  const uint64_t taken = m_Offset + (m_Pushed >= 0 ? 1 : 0);
  if (m_File) {
    const uint64_t buffered = m_Data ? static_cast<uint64_t>(m_Data - m_Buffer) : 0;
    if (place.offset <= taken && taken - place.offset <= buffered) {
      if (place.offset != taken) m_Data -= taken - place.offset;
    } else {
      if (m_File_Start < 0 || place.offset > static_cast<uint64_t>(LONG_MAX - m_File_Start) ||
          std::fseek(m_File, m_File_Start + static_cast<long>(place.offset), SEEK_SET) != 0) {
        return false;
      }
      m_Data = m_End = nullptr;
    }
  } else {
    if (place.offset > static_cast<uint64_t>(m_End - m_Begin)) return false;
    m_Data = m_Begin + place.offset;
  }
  m_Pushed = kNothing;
  m_Offset = place.offset;
  m_Line = place.line;
  m_Last = -1;
  return true;
}

bool Split_Rez_Path(const std::string& path, std::vector<std::string>& components) {
  size_t start = 0;
  auto is_slash = [](char c) { return c == '/' || c == '\\'; };
  if (!path.empty() && is_slash(path[0])) {
    start = 1;
  } else if (path.size() >= 2 && path[0] == '.' && is_slash(path[1])) {
    start = 2;
  }
  // The texts `components` already holds are written over, so that a caller splitting path after
  // path into one list (the listing reader, once per record) reuses their room.
  size_t count = 0;
  for (size_t i = start; i < path.size();) {
    if (is_slash(path[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < path.size() && !is_slash(path[end])) ++end;
    if (end - i > kRezMaxComponentLength || count == static_cast<size_t>(kRezMaxPathComponents)) {
      components.clear();
      return false;
    }
    if (count < components.size()) {
      components[count].assign(path, i, end - i);
    } else {
      components.emplace_back(path, i, end - i);
    }
    ++count;
    i = end;
  }
  components.resize(count);
  return true;
}

namespace {

// A byte as a reader of the listing would name it.
std::string Describe_Byte(int c) {
  char text[24];
  if (c >= 0x21 && c < 0x7F) {
    std::snprintf(text, sizeof text, "'%c'", c);
  } else {
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(c));
  }
  return text;
}

// What may follow the byte that ends a listing: blanks, zero bytes, terminating bytes.
bool Is_Padding(int c) { return Is_Blank(c) || c == 0 || c == kRezPackedListingEnd; }

// The byte that did not parse, the last one read, and where it lies: its line is the current one
// unless it ended a line.
struct Bad_Byte {
  explicit Bad_Byte(const RezByteSource& source)
      : line(source.Line() - (source.Last() == '\n' ? 1 : 0)), offset(source.Offset() - 1), byte(source.Last()) {}
  uint64_t line;
  uint64_t offset;
  int byte;
};

void Note_Bad_Byte(RezTextMap& map, const Bad_Byte& bad, const char* field) {
  map.complete = false;
  char text[200];
  std::snprintf(text, sizeof text, "at line %llu (byte %llu) it holds %s where the %s belongs",
                static_cast<unsigned long long>(bad.line), static_cast<unsigned long long>(bad.offset),
                Describe_Byte(bad.byte).c_str(), field);
  map.damage = text;
}

// Notes where and how a listing broke off: a field that met the end of the input, or the
// byte that did not parse (the last one read).
void Note_Break(RezTextMap& map, const RezByteSource& source, Field result, const char* field) {
  if (result != Field::End) {
    Note_Bad_Byte(map, Bad_Byte(source), field);
    return;
  }
  map.complete = false;
  char text[200];
  std::snprintf(text, sizeof text, "at line %llu (byte %llu) it ends inside a record, where the %s belongs",
                static_cast<unsigned long long>(source.Line()), static_cast<unsigned long long>(source.Offset()),
                field);
  map.damage = text;
}

// A packed file's listing ends with a terminating byte, its data after it: a file that ends
// first lost its data and maybe part of its listing.
void Note_Missing_Terminator(RezTextMap& map, const RezByteSource& source) {
  map.complete = false;
  char text[160];
  std::snprintf(text, sizeof text, "at line %llu (byte %llu) the file ends before the byte that closes its listing",
                static_cast<unsigned long long>(source.Line()), static_cast<unsigned long long>(source.Offset()));
  map.damage = text;
}

// The fields of a record after its resource id, read into `listed`: Ok, or how the first that
// does not parse failed, with its name in `field`. The quoted texts are read into `name` and
// `path`, kept by the caller from record to record.
Field Read_Record_Fields(RezByteSource& source, bool with_size, Listed_Record& listed, const char*& field,
                         std::string& name, std::string& path) {
  Field result = Field::Ok;
  auto ok = [&](Field step, const char* step_field) {
    result = step;
    field = step_field;
    return step == Field::Ok;
  };
  const bool whole =
      ok(Read_Separator(source), "separator after the resource id") &&
      ok(Read_Hex8(source, listed.attributes), "attribute word") &&
      ok(Read_Separator(source), "separator after the attribute word") && ok(Read_Quoted(source, name), "quoted name") &&
      ok(Read_Quoted(source, path), "quoted path") &&
      ok(Read_Hex8(source, listed.offset), "offset") &&
      (!with_size ||
       (ok(Read_Separator(source), "separator after the offset") &&
        ok(Read_Hex8(source, listed.size), "size")));
  if (whole) listed.path_fits = Split_Rez_Path(path, listed.parts);
  return result;
}

// How a reading stopped: the field it stopped at, and what it knows of the listing.
struct Stop_Context {
  const char* field = "";
  int id_digits = -1;  // the digits of the id read before the stop; -1 where no id was read
  bool with_size = false;
  uint64_t data_start = UINT64_MAX;
  const RezNamesListingFile* names_listing_file = nullptr;
};

// The byte where a reading stopped, judged: the listing ended there when no listing text
// follows it, else it broke off. What listing text is:
// - in a text map, any byte but blanks (spaces, tabs, line ends), zero bytes and terminating
//   bytes, up to its end;
// - in a packed file whose data start is known, a record's last fields (a quoted path, a
//   separator, its offset, a separator and its size) whose path begins between the stopped
//   line's start and the data start, wherever they run; and, where the stopped line still shows
//   a record (`Shows_A_Record`: an id with one place damaged, and a quote after it on its line),
//   any byte but blanks and zero bytes from the stop to the next 0x1A, or to the data start where
//   none comes first;
// - in a packed file whose data start is unknown, after a byte other than a terminating byte,
//   any byte but blanks and zero bytes up to the next terminating byte; and after any byte, the
//   last fields of one of the file's own records that begin anywhere after the stopped line's
//   start and whose offset lies past the stop and within the file: its data is still to come.
//   There a byte other than a terminating byte or a zero byte ends the listing only where a
//   terminating byte or a zero byte follows it, after blanks: a file that ends first lost the
//   byte that closes its listing.
// A line that shows no record (data of no record, a footer after a terminator or zero byte at a
// line's start) may hold anything, a line end and a 0x1A of its own included (a DOS text, a
// PNG): only a record's last fields are listing text there. A line begins at the stopped line's
// start and after every CR or LF; a "#" that begins a line begins a comment through its LF,
// whatever it holds, and fields are not looked for inside it.
class Stop_Judgement {
 public:
  Stop_Judgement(RezByteSource& source, const Stop_Context& context, const RezByteSource::Place& line_start)
      : m_Source(source), m_Context(context), m_Line_Start(line_start), m_After_Stop(source.Here()),
        m_Stop(source.Offset() - 1), m_Stop_Byte(source.Last()) {}

  enum class Verdict { Ended, Broke_Off, Unterminated };

  // Whether the listing ended at the stop, broke off there (listing text follows; said as well
  // when the bytes cannot be read again) or, in a packed file, ran to the file's end without the
  // byte that closes it.
  Verdict Judge() {
    if (!m_Context.with_size) return Text_Up_To(false) == Met::Text ? Verdict::Broke_Off : Verdict::Ended;
    if (Data_Start_Known()) {
      const bool text = Last_Fields_Follow() || (Shows_A_Record() && Text_Before_Close());
      return text ? Verdict::Broke_Off : Verdict::Ended;
    }
    if (m_Stop_Byte != kRezPackedListingEnd) {
      const Met met = Text_Up_To(true);
      if (met == Met::Text) return Verdict::Broke_Off;
      // A zero byte closes a listing as a terminator does; any other needs one after it.
      if (met == Met::End && m_Stop_Byte != 0 && !m_Zero_Met) return Verdict::Unterminated;
    }
    return *m_Context.names_listing_file && Last_Fields_Follow() ? Verdict::Broke_Off : Verdict::Ended;
  }

 private:
  bool Data_Start_Known() const { return m_Context.data_start != UINT64_MAX; }

  // Whether the stopped line still shows a record: seven of its first nine bytes are hex digits
  // and the others among its first eight lie together (an id with a byte written over, put in or
  // taken out, or a line end put in; a date such as "2024-01-01" that begins a text is no id),
  // and a quote (a name's or a path's) follows before a line end. The first nine bytes are
  // looked at whatever they hold, a quote or a line end among them included. A terminating byte
  // or a zero byte that begins a line closes a listing as written, and what follows it shows no
  // record.
  bool Shows_A_Record() {
    const int digits = m_Context.id_digits;
    if (digits < 0) return false;
    if (digits == 0 && (m_Stop_Byte == kRezPackedListingEnd || m_Stop_Byte == 0)) return false;
    if (!m_Source.Return_To(m_Line_Start)) return true;
    int hex = 0;
    int other_runs = 0;  // runs of bytes that are no hex digit among the first eight
    bool after_hex = true;
    bool quote = false;
    for (int i = 0; m_Source.Offset() < m_Context.data_start; ++i) {
      const int c = m_Source.Next();
      if (c < 0 || (i >= 9 && Is_Line_End(c))) break;
      const bool is_hex = Hex_Digit(c) >= 0;
      if (i < 9 && is_hex) ++hex;
      if (i < 8 && !is_hex && after_hex) ++other_runs;
      after_hex = is_hex;
      if (c == '"') quote = true;
      if (i >= 9 && (hex < 7 || quote)) break;
    }
    return hex >= 7 && other_runs <= 1 && quote;
  }

  // Whether a byte other than blanks and zero bytes lies between the stop and the next 0x1A, or
  // the data start where none comes first.
  bool Text_Before_Close() {
    if (!Is_Padding(m_Stop_Byte)) return true;
    if (!m_Source.Return_To(m_After_Stop)) return true;
    while (m_Source.Offset() < m_Context.data_start) {
      const int c = m_Source.Next();
      if (c < 0 || c == kRezPackedListingEnd) return false;
      if (!Is_Padding(c)) return true;
    }
    return false;
  }

  enum class Met { Text, Terminator, End };

  // What the first byte other than padding after the stop is: text, the end or (when
  // `terminator_ends`) a terminating byte.
  Met Text_Up_To(bool terminator_ends) {
    for (int c = m_Source.Next(); c >= 0; c = m_Source.Next()) {
      if (terminator_ends && c == kRezPackedListingEnd) return Met::Terminator;
      if (!Is_Padding(c)) return Met::Text;
      if (c == 0) m_Zero_Met = true;
    }
    return Met::End;
  }

  // Whether a record's last fields that count begin after the stopped line's start and before
  // the data start: a quoted path (any bytes between two quotes, as a damaged path may hold a
  // line end or a zero byte), a separator, its offset, a separator and its size. They are tried
  // after every quote that follows another quote outside comments, whatever lies before the first
  // (a damaged name's quotes may be lost): the bytes are read once, each quote's 18 bytes after it
  // once more and, where the data start is unknown, a path again where its offset could hold the
  // file's data. A comment that begins a line ends the path before it.
  bool Last_Fields_Follow() {
    bool readable = m_Source.Return_To(m_Line_Start);
    bool line_begins = true;
    bool quoted = false;  // a quote was met: the bytes after it may be a path
    RezByteSource::Place path;  // where they begin
    // A path begun before the data start is read on past it to its closing quote.
    while (readable && (quoted || m_Source.Offset() < m_Context.data_start)) {
      const int c = m_Source.Next();
      if (c < 0) break;
      if (line_begins && c == '#') {
        Skip_Comment();
        quoted = false;
        continue;
      }
      line_begins = Is_Line_End(c);
      if (c != '"') continue;
      const RezByteSource::Place after = m_Source.Here();
      if (quoted) {
        if (Counting_Fields_After(path)) return true;
        readable = m_Source.Return_To(after);
      }
      quoted = after.offset <= m_Context.data_start;
      path = after;
    }
    return !readable;
  }

  // Passes a comment's bytes through its line feed, or up to the data start.
  void Skip_Comment() {
    while (m_Source.Offset() < m_Context.data_start) {
      const int c = m_Source.Next();
      if (c < 0 || c == '\n') return;
    }
  }

  // Whether a separator, an offset, a separator and a size follow the quote just read, which
  // closes a path that began at `path`, and the record counts. Comments are not read inside them.
  bool Counting_Fields_After(const RezByteSource::Place& path) {
    uint32_t offset = 0;
    uint32_t size = 0;
    const bool whole = Read_Separator(m_Source) == Field::Ok && Read_Hex8(m_Source, offset, false) == Field::Ok &&
                       Read_Separator(m_Source) == Field::Ok && Read_Hex8(m_Source, size, false) == Field::Ok;
    return whole && Counts(path, offset);
  }

  // Where the data start is known, any record counts. Otherwise only one of the file's own
  // records whose data lies past the stop and within the file (its offset may equal the file's
  // size: data moved on by a byte taken out before it); the offset is tested first, then the
  // path is read again from `path` to its closing quote, and its name, which may take a look at
  // the disk, last.
  bool Counts(const RezByteSource::Place& path, uint32_t offset) {
    if (Data_Start_Known()) return true;
    if (offset <= m_Stop || offset > File_Size() || !m_Source.Return_To(path)) return false;
    std::string text;
    for (int c = m_Source.Next(); c >= 0 && c != '"'; c = m_Source.Next()) text.push_back(static_cast<char>(c));
    std::vector<std::string> parts;
    return Split_Rez_Path(text, parts) && (*m_Context.names_listing_file)(parts);
  }

  uint64_t File_Size() {
    if (m_File_Size == kUnknown) m_File_Size = m_Source.Size();
    return m_File_Size;
  }

  static constexpr uint64_t kUnknown = UINT64_MAX - 1;
  RezByteSource& m_Source;
  const Stop_Context& m_Context;
  const RezByteSource::Place m_Line_Start;
  const RezByteSource::Place m_After_Stop;
  const uint64_t m_Stop;
  const int m_Stop_Byte;
  bool m_Zero_Met = false;  // a zero byte among the padding after the stop
  uint64_t m_File_Size = kUnknown;
};

// A listing stopped where a record begins (at a byte that is no digit, or in a packed file whose
// data start is known at any byte of an id begun without a comment, as its data may begin with
// digits) or by a terminating byte after a record's last field. It ended there when no listing
// text follows; else it broke off, named at the stopping byte, or lost its closing byte, named
// at the file's end.
// The stopping byte is taken before the judgement reads on, and its words are written only where
// the listing broke off there, not for every listing that ends as it should.
void Note_Stop(RezTextMap& map, RezByteSource& source, const Stop_Context& context,
               const RezByteSource::Place& line_start) {
  const Bad_Byte stop(source);
  Stop_Judgement judgement(source, context, line_start);
  switch (judgement.Judge()) {
    case Stop_Judgement::Verdict::Broke_Off:
      Note_Bad_Byte(map, stop, context.field);
      return;
    case Stop_Judgement::Verdict::Unterminated:
      Note_Missing_Terminator(map, source);
      return;
    case Stop_Judgement::Verdict::Ended:
      map.complete = true;
      map.damage.clear();
  }
}

}  // namespace

namespace {

// One reading of a listing from its first byte.
class Listing_Pass {
 public:
  Listing_Pass(RezByteSource& source, bool with_size, const RezNamesListingFile& names_listing_file, RezTextMap& map)
      : m_Source(source), m_With_Size(with_size), m_Names_Listing_File(names_listing_file), m_Map(map) {}

  // A first reading of a packed file only finds where the listing's text ends and where its own
  // records say their data lies; it runs until the listing stops, whatever own offsets it passes.
  void Survey() {
    m_Survey = true;
    Run();
  }

  // Reads the listing up to `data_start` at most. Own records whose offsets lie before
  // `listing_end` are left out: their bytes would be listing text.
  void Read(uint64_t data_start, uint64_t listing_end) {
    m_Data_Start = data_start;
    m_Listing_End = listing_end;
    Run();
  }

  // Where the text of the last record read whole ends.
  uint64_t Text_End() const { return m_Text_End; }

  // After a survey, the smallest own offset at or past the listing's text: where the packed file's
  // data begins (UINT64_MAX when no own record says).
  uint64_t Data_Start() const {
    uint64_t start = UINT64_MAX;
    for (uint32_t offset : m_Own_Offsets) {
      if (offset >= m_Text_End) start = std::min<uint64_t>(start, offset);
    }
    return start;
  }

 private:
  void Run();
  bool Field_Ok(Field result, const char* field);
  bool Read_Fields(Listed_Record& listed);
  void Keep(Listed_Record& listed);
  void Stop(const char* field, int id_digits, const RezByteSource::Place& line_start);
  bool Stopped_At_A_Hash(int separator, const RezByteSource::Place& separator_place, uint64_t data_start);

  RezByteSource& m_Source;
  const bool m_With_Size;
  const RezNamesListingFile& m_Names_Listing_File;
  RezTextMap& m_Map;
  // The record being read and its quoted texts, kept from record to record so that their room is
  // reused.
  Listed_Record m_Listed;
  std::string m_Name;
  std::string m_Path;
  bool m_Survey = false;
  uint64_t m_Data_Start = UINT64_MAX;
  uint64_t m_Listing_End = 0;
  uint64_t m_Text_End = 0;
  std::vector<uint32_t> m_Own_Offsets;
};

bool Listing_Pass::Field_Ok(Field result, const char* field) {
  if (result == Field::Ok) return true;
  // A survey's map is not kept: the reading after it says where the listing broke off.
  if (!m_Survey) Note_Break(m_Map, m_Source, result, field);
  return false;
}

void Listing_Pass::Stop(const char* field, int id_digits, const RezByteSource::Place& line_start) {
  // A survey reads no further than the listing: what follows a stop is judged in the reading.
  if (m_Survey) return;
  const Stop_Context context{field, id_digits, m_With_Size, m_Data_Start, &m_Names_Listing_File};
  Note_Stop(m_Map, m_Source, context, line_start);
}

// The fields after the resource id. False when one does not parse; it is noted.
bool Listing_Pass::Read_Fields(Listed_Record& listed) {
  const char* field = "";
  const Field result = Read_Record_Fields(m_Source, m_With_Size, listed, field, m_Name, m_Path);
  return Field_Ok(result, field);
}

// Keeps the record, or leaves it out with a diagnostic; an own record of a packed file whose
// offset lies inside the listing is left out. A survey only notes the own records' offsets: what
// it reads is read again.
void Listing_Pass::Keep(Listed_Record& listed) {
  const bool own =
      m_With_Size && listed.path_fits && m_Names_Listing_File && m_Names_Listing_File(listed.parts);
  if (m_Survey) {
    if (own) m_Own_Offsets.push_back(listed.offset);
    return;
  }
  if (own && listed.offset < m_Listing_End) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Resource ID (%x): its offset %08X (byte %u) lies inside this file's own listing, which runs to "
                  "byte %llu; left out.\n",
                  listed.id, listed.offset, listed.offset, static_cast<unsigned long long>(m_Listing_End));
    m_Map.left_out.push_back({listed.id, text});
    return;
  }
  Add_Record(m_Map, listed);
}

void Listing_Pass::Run() {
  m_Map.complete = true;
  m_Map.damage.clear();
  while (true) {
    if (m_With_Size && m_Source.Offset() >= m_Data_Start) return;
    // A record's start is where the listing may end: at the end of the input (comments before
    // it included; a packed file then lost its terminating byte and its data), or at a byte
    // that is no digit when no listing text follows it; in a packed file whose data start is
    // known, at any byte of the id that is no digit (its data may begin with digits).
    // A comment that begins after some of the id's digits was written inside a record: what
    // stops the id then is damage.
    Listed_Record& listed = m_Listed;  // its path's texts keep their room; the rest starts anew
    listed.id = 0;
    listed.attributes = 0;
    listed.offset = 0;
    listed.size = kRezSizeToEnd;
    listed.path_fits = false;
    Id_Reading id;
    id.line_start = m_Source.Here();
    const Field first = Read_Hex8(m_Source, listed.id, true, &id);
    const bool data_start_known = m_With_Size && m_Data_Start != UINT64_MAX;
    // Comments before the id may run up to a packed file's data, or into it: its listing ends
    // there.
    if (data_start_known && id.begins >= m_Data_Start) return;
    if (id.digits == 0 && first == Field::End) {
      if (m_With_Size && !m_Survey) Note_Missing_Terminator(m_Map, m_Source);
      return;
    }
    if (first == Field::Bad && (id.digits == 0 || (data_start_known && !id.comment_after_digits))) {
      Stop("resource id", id.digits, id.line_start);
      return;
    }
    if (!Field_Ok(first, "resource id") || !Read_Fields(listed)) return;
    m_Text_End = m_Source.Offset();
    Keep(listed);
    // The last field's separator and the line end may be missing at the end of the input, where
    // a packed file's data begins, or before a terminating byte.
    if (m_With_Size && m_Source.Offset() >= m_Data_Start) return;
    const RezByteSource::Place separator_place = m_Source.Here();
    const int separator = m_Source.Next();
    if (separator < 0) {
      if (m_With_Size && !m_Survey) Note_Missing_Terminator(m_Map, m_Source);
      return;
    }
    if (separator == kRezPackedListingEnd) {
      Stop("line end", -1, separator_place);
      return;
    }
    const uint64_t data_start = m_With_Size ? m_Data_Start : UINT64_MAX;
    if (Stopped_At_A_Hash(separator, separator_place, data_start)) return;
    Skip_Line_End(m_Source, data_start);
  }
}

// A "#" right after a record's last field with no blank after it, or right after a separator
// that is no blank. A comment begins at a line's start or after a blank; a "#" here stands where
// a line end was, or for one of its bytes. It may begin a comment line whose line end was lost
// (the record the comment holds must stay a comment), or stand for a line end with a record after
// it: the two cannot be told apart, so the listing broke off at the "#". A "#" with a
// terminating byte (0x1A or 0x00) after it is the separator before the close, which the stop
// judges. A zero byte before a "#" may also close the listing, with bytes of no record after it
// that begin with a "#": it is judged as the stop it may be. True when the listing stopped.
bool Listing_Pass::Stopped_At_A_Hash(int separator, const RezByteSource::Place& separator_place, uint64_t data_start) {
  if (Is_Blank(separator) || m_Source.Offset() >= data_start) return false;
  const int next = m_Source.Peek();
  if (separator == '#') {
    // A terminating byte after it closes the listing as a line end would: no comment begins.
    if (next < 0 || Is_Blank(next) || next == kRezPackedListingEnd || next == 0) return false;
    return !Field_Ok(Field::Bad, "line end");
  }
  if (next != '#') return false;
  if (separator == 0) {
    Stop("line end", -1, separator_place);
    return true;
  }
  m_Source.Next();
  return !Field_Ok(Field::Bad, "line end");
}

}  // namespace

void Parse_Rez_Text_Map(RezByteSource& source, bool with_size, RezTextMap& map,
                        const RezNamesListingFile& names_listing_file) {
  Listing_Pass reading(source, with_size, names_listing_file, map);
  if (!with_size || !names_listing_file) {
    reading.Read(UINT64_MAX, 0);
    return;
  }
  // A packed file's data begins where its own records say, past the listing's text: the text's
  // end is found first, so that an offset pointing into it cannot cut the listing short.
  RezTextMap surveyed;
  Listing_Pass survey(source, with_size, names_listing_file, surveyed);
  survey.Survey();
  if (!source.Rewind()) {
    map.complete = false;
    map.damage = "it cannot be read again from its start";
    return;
  }
  reading.Read(survey.Data_Start(), survey.Text_End());
}

bool Build_Rez_Map_Data(const RezTextMap& text_map, RezMapData& data, std::string& error) {
  uint64_t pool_size = 0;
  for (const std::string& text : text_map.components) pool_size += text.size() + 1;
  if (pool_size > 0xFFFFFFFFu || text_map.records.size() > 0xFFFFFFFFu / kRezRecordSize) {
    error = "lists more than a pack map can hold (" + std::to_string(text_map.records.size()) + " resources, " +
            std::to_string(pool_size) + " bytes of path text)";
    return false;
  }
  data.component_offsets.clear();
  data.string_pool.clear();
  for (const std::string& text : text_map.components) {
    data.component_offsets.push_back(static_cast<uint32_t>(data.string_pool.size()));
    data.string_pool.insert(data.string_pool.end(), text.begin(), text.end());
    data.string_pool.push_back('\0');
  }
  // Counting sort by bucket keeps each bucket's records in reading order.
  uint32_t counts[kRezMapBucketCount] = {};
  for (const RezRecord& record : text_map.records) {
    if (++counts[Rez_Map_Bucket(record.id)] > 0xFFFF) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "lists more than 65535 resources whose ids end in the same ten bits (0x%03x), more than a pack "
                    "map can hold",
                    static_cast<unsigned>(Rez_Map_Bucket(record.id)));
      error = text;
      return false;
    }
  }
  size_t next[kRezMapBucketCount];
  size_t position = 0;
  for (size_t b = 0; b < kRezMapBucketCount; ++b) {
    next[b] = position;
    data.buckets[b].first_offset = counts[b] ? static_cast<uint32_t>(position * kRezRecordSize) : 0;
    data.buckets[b].count = static_cast<uint16_t>(counts[b]);
    position += counts[b];
  }
  data.records.assign(text_map.records.size(), RezRecord{});
  for (const RezRecord& record : text_map.records) data.records[next[Rez_Map_Bucket(record.id)]++] = record;
  return true;
}

std::vector<uint8_t> Serialize_Rez_Map(const RezMapData& data) {
  std::vector<uint8_t> out(kRezMapHeaderSize + data.component_offsets.size() * 4 + data.string_pool.size() +
                           kRezMapBucketTableSize + data.records.size() * kRezRecordSize);
  Map_Writer put{out.data()};
  put.U16(kRezMapMagic0);
  put.U16(kRezMapMagic1);
  put.U32(0);  // the checksum, filled in last
  put.U32(kRezMapMarkChecked | (data.listing_damaged ? kRezMapMarkListingDamaged : 0));
  put.U32(static_cast<uint32_t>(data.sources));
  put.U32(static_cast<uint32_t>(data.sources >> 32));
  put.U32(kRezMapVersion);
  put.U32(static_cast<uint32_t>(data.component_offsets.size() * 4));
  put.U32(static_cast<uint32_t>(data.string_pool.size()));
  put.U32(static_cast<uint32_t>(data.records.size() * kRezRecordSize));
  for (uint32_t offset : data.component_offsets) put.U32(offset);
  put.Bytes(data.string_pool.data(), data.string_pool.size());
  for (const RezMapBucket& bucket : data.buckets) {
    put.U32(bucket.first_offset);
    put.U16(bucket.count);
    put.U16(0);
  }
  for (const RezRecord& record : data.records) {
    put.U32(record.id);
    for (uint16_t number : record.components) put.U16(number);
    put.U8(record.flags);
    put.U8(record.type);
    put.U8(record.attributes[0]);
    put.U8(record.attributes[1]);
    put.U32(record.offset);
    put.U32(record.size);
  }
  Map_Writer{out.data() + kRezMapCheckOffset}.U32(Rez_Map_Checksum(out.data(), out.size()));
  return out;
}

uint32_t Rez_Map_Checksum(const uint8_t* bytes, size_t size) {
  const size_t after = kRezMapCheckOffset + 4;
  uLong check = crc32_z(0, bytes, std::min(size, kRezMapCheckOffset));
  if (size > after) check = crc32_z(check, bytes + after, size - after);
  return static_cast<uint32_t>(check);
}

namespace {

// A map written without a checksum holds 16 zero bytes after its magic words.
bool Check_Field_Is_Zero(const uint8_t* bytes) {
  const uint8_t* field = bytes + kRezMapCheckOffset;
  return std::all_of(field, field + kRezMapCheckFieldSize, [](uint8_t b) { return b == 0; });
}

// A checked map's marks as this version writes them: the checked mark and no unknown one.
bool Marks_Of_This_Version(const uint8_t* bytes) {
  const uint32_t marks = Get32(bytes + kRezMapMarksOffset);
  return (marks & kRezMapMarkChecked) != 0 && (marks & ~kRezMapKnownMarks) == 0;
}

}  // namespace

const char* Rez_Map_Check_Fault(const uint8_t* bytes, size_t size) {
  if (Check_Field_Is_Zero(bytes)) return nullptr;
  // A field that is not all zero holds a checksum; damage to the field itself fails the match.
  const bool matches = Get32(bytes + kRezMapCheckOffset) == Rez_Map_Checksum(bytes, size);
  return matches ? nullptr : "its checksum does not match its bytes";
}

bool Parse_Rez_Map_Header(const uint8_t* bytes, size_t size, RezMapHeader& header) {
  if (size < kRezMapHeaderSize) return false;
  header.magic[0] = Get16(bytes);
  header.magic[1] = Get16(bytes + 2);
  header.version = Get32(bytes + 20);
  header.table_size = Get32(bytes + 24);
  header.pool_size = Get32(bytes + 28);
  header.record_size = Get32(bytes + 32);
  return header.magic[0] == kRezMapMagic0 && header.magic[1] == kRezMapMagic1 &&
         header.version == kRezMapVersion;
}

const char* Rez_Map_Header_Fault(const uint8_t* bytes, size_t size, uint64_t length, RezMapHeader& header) {
  if (size < kRezMapHeaderSize) return "map shorter than its header";
  if (!Parse_Rez_Map_Header(bytes, size, header)) {
    if (header.magic[0] != kRezMapMagic0 || header.magic[1] != kRezMapMagic1) return "not a pack map";
    return "map of another version";
  }
  return header.Total_Size() != length ? "map sizes do not match the file length" : nullptr;
}

bool Parse_Rez_Map(const uint8_t* bytes, size_t size, RezMapData& data, std::string& error) {
  RezMapHeader header;
  if (const char* fault = Rez_Map_Header_Fault(bytes, size, size, header)) return Fail(error, fault);
  if (header.table_size % 4 != 0 || header.record_size % kRezRecordSize != 0) {
    return Fail(error, "map sizes are not whole entries");
  }
  data.checked = !Check_Field_Is_Zero(bytes);
  if (data.checked && !Marks_Of_This_Version(bytes)) return Fail(error, "map of another version");
  data.listing_damaged = (Get32(bytes + kRezMapMarksOffset) & kRezMapMarkListingDamaged) != 0;
  data.sources = Get32(bytes + kRezMapSourcesOffset) | uint64_t{Get32(bytes + kRezMapSourcesOffset + 4)} << 32;
  const uint8_t* p = bytes + kRezMapHeaderSize;
  data.component_offsets.resize(header.table_size / 4);
  for (uint32_t& offset : data.component_offsets) {
    offset = Get32(p);
    p += 4;
  }
  data.string_pool.assign(p, p + header.pool_size);
  p += header.pool_size;
  for (RezMapBucket& bucket : data.buckets) {
    bucket.first_offset = Get32(p);
    bucket.count = Get16(p + 4);
    p += 8;
  }
  data.records.resize(header.record_size / kRezRecordSize);
  for (RezRecord& record : data.records) {
    record = Decode_Record(p);
    p += kRezRecordSize;
  }
  if (!Check_Components(data, error) || !Check_Buckets(data, error)) return false;
  for (const RezRecord& record : data.records) {
    if (!Check_Record(data, record, error)) return false;
  }
  return true;
}
