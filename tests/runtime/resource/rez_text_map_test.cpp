// Parsing of pack-set listings and splitting of record paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "runtime/src/libksresource/rez_map_format.h"
#include "tests/support/rez_listing_property.h"
#include "tools/writers/pack_writer.h"

namespace {

// In these listings the packed file being read is named "a": records whose path is "a" hold
// their data in it, every other path names another file.
bool Names_A(const std::vector<std::string>& parts) { return parts == std::vector<std::string>{"a"}; }

RezTextMap Parse(const std::string& text, bool with_size = false) {
  return rez_property::Read(text, with_size, false, Names_A);
}

// The same through a file, read in pieces of 16 KB.
RezTextMap Parse_File(const std::string& text, bool with_size) {
  return rez_property::Read(text, with_size, true, Names_A);
}

std::vector<std::string> Path_Of(const RezTextMap& map, const RezRecord& record) {
  std::vector<std::string> parts;
  for (uint16_t number : record.components) {
    if (number == 0) break;
    parts.push_back(map.components.at(number - 1));
  }
  return parts;
}

using Parts = std::vector<std::string>;

TEST(RezTextMap, CrlfLinesCommentsAndBothSlashesParse) {
  const std::string text =
      "# textures of the menu\r\n"
      "22000001 00020000 \"a\" \"./textures/a.tga\" 00000000\r\n"
      "#another comment\r\n"
      "2200abcD 01040506 \"b\" \"x\\y\" 0000001f\r\n"
      "22000003 00000000 \"c\" \".\\textures\\c.bin\" 00000100\r\n";
  RezTextMap map = Parse(text);
  ASSERT_EQ(map.records.size(), 3u);
  EXPECT_EQ(map.records[0].id, 0x22000001u);
  EXPECT_EQ(map.records[0].type, 2);
  EXPECT_EQ(map.records[0].flags, 0);
  EXPECT_EQ(map.records[0].size, kRezSizeToEnd);
  EXPECT_EQ(Path_Of(map, map.records[0]), (Parts{"textures", "a.tga"}));
  EXPECT_EQ(map.records[1].id, 0x2200ABCDu);
  EXPECT_EQ(map.records[1].flags, 1);
  EXPECT_EQ(map.records[1].type, 4);
  EXPECT_EQ(map.records[1].attributes[0], 5);
  EXPECT_EQ(map.records[1].attributes[1], 6);
  EXPECT_EQ(map.records[1].offset, 0x1Fu);
  EXPECT_EQ(Path_Of(map, map.records[1]), (Parts{"x", "y"}));
  EXPECT_EQ(Path_Of(map, map.records[2]), (Parts{"textures", "c.bin"}));
  // Component texts are shared and numbered in first-seen order.
  EXPECT_EQ(map.components, (Parts{"textures", "a.tga", "x", "y", "c.bin"}));
}

// After a record's last separator one further character is skipped, unless it already starts
// the next record. Every line end below must give all three records with their own fields, in
// a text map and in a packed file's listing alike.
TEST(RezTextMap, EveryLineEndReadsTheWholeListing) {
  struct Case {
    const char* name;
    std::string line_end;
    std::string last_line_end;  // after the third record
  };
  const Case cases[] = {
      {"CR LF", "\r\n", "\r\n"},
      {"semicolon LF", ";\n", ";\n"},
      {"LF alone", "\n", "\n"},
      {"CR alone", "\r", "\r"},
      {"tab tab", "\t\t", "\t\t"},
      {"space space", "  ", "  "},
      {"no final line end", "\r\n", ""},
      {"only a separator at the end", "\n", " "},
      {"comment after a one-character line end", "\n#note\n", "\n"},
  };
  for (bool with_size : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_size ? ", with sizes" : ", text map"));
      std::string text;
      for (uint32_t n = 1; n <= 3; ++n) {
        char line[96];
        std::snprintf(line, sizeof line, "2200000%u 0002000%u \"r%u\" \"dir/f%u.bin\" 0000%04X", n, n, n, n, 0x100 * n);
        text += line;
        if (with_size) text += " " + writers::Hex8(0x10 * n);
        text += n < 3 ? c.line_end : c.last_line_end;
      }
      if (with_size) text += '\x1A';  // a packed file's listing ends with its terminating byte
      const RezTextMap map = Parse(text, with_size);
      ASSERT_EQ(map.records.size(), 3u);
      EXPECT_TRUE(map.complete) << map.damage;
      for (uint32_t n = 1; n <= 3; ++n) {
        const RezRecord& record = map.records[n - 1];
        EXPECT_EQ(record.id, 0x22000000u + n);
        EXPECT_EQ(record.type, 2);
        EXPECT_EQ(record.attributes[1], n);
        EXPECT_EQ(record.offset, 0x100u * n);
        EXPECT_EQ(record.size, with_size ? 0x10u * n : kRezSizeToEnd);
        EXPECT_EQ(Path_Of(map, record), (Parts{"dir", "f" + std::to_string(n) + ".bin"}));
      }
    }
  }
}

// The listing says where and how it broke off: the line, the byte's offset, what was there and
// which field it spoiled.
TEST(RezTextMap, MalformedRecordEndsTheListKeepingEarlierOnes) {
  struct Case {
    const char* name;
    std::string second_line;
    bool at_end;  // the input ends inside the bad record
    const char* damage;
  };
  // The first line is 36 bytes long.
  const Case cases[] = {
      {"non-hex digit in id", "2200000G 00020000 \"b\" \"b\" 00000000\r\n", false,
       "at line 2 (byte 43) it holds 'G' where the resource id belongs"},
      {"short id", "2200002 00020000 \"b\" \"b\" 00000000\r\n", false,
       "at line 2 (byte 43) it holds byte 0x20 where the resource id belongs"},
      {"unquoted name", "22000002 00020000 b \"b\" 00000000\r\n", false,
       "at line 2 (byte 54) it holds 'b' where the quoted name belongs"},
      {"bad attribute digit", "22000002 0002X000 \"b\" \"b\" 00000000\r\n", false,
       "at line 2 (byte 49) it holds 'X' where the attribute word belongs"},
      {"name never closed", "22000002 00020000 \"b", true,
       "at line 2 (byte 56) it ends inside a record, where the quoted name belongs"},
      {"offset cut by the end", "22000002 00020000 \"b\" \"b\" 0000", true,
       "at line 2 (byte 66) it ends inside a record, where the offset belongs"},
      {"id cut by the end", "2200", true, "at line 2 (byte 40) it ends inside a record, where the resource id belongs"},
  };
  const std::string first = "22000001 00020000 \"a\" \"a\" 00000000\r\n";
  ASSERT_EQ(first.size(), 36u);
  for (const Case& c : cases) {
    RezTextMap map = Parse(first + c.second_line + (c.at_end ? "" : first));
    ASSERT_EQ(map.records.size(), 1u) << c.name;
    EXPECT_EQ(map.records[0].id, 0x22000001u) << c.name;
    EXPECT_FALSE(map.complete) << c.name;
    EXPECT_EQ(map.damage, c.damage) << c.name;
  }
}

// A listing that stops where it should is complete: the end of the input after a record or a
// comment, blank lines after the last record of a text map, an old end-of-file mark, and a
// packed file's terminating byte, whatever its line ends. Any byte that stops it with listing
// text after it is damage, named at that byte.
TEST(RezTextMap, ListingEndsProperlyOrSaysWhereItBrokeOff) {
  // 34 bytes; in a packed file it names another file, so the data's start is not known.
  const std::string line = "22000001 00020000 \"a\" \"b\" 00000000";
  // A packed file's line (43 bytes) whose 4 bytes of data lie at the offset.
  auto packed = [](uint32_t offset) { return "22000001 00020000 \"a\" \"a\" " + writers::Hex8(offset) + " 00000004"; };
  const std::string zero(1, '\0');
  // A packed file's own record (43 bytes) with its id.
  auto own = [](uint32_t id, uint32_t offset) {
    return writers::Hex8(id) + " 00020000 \"a\" \"a\" " + writers::Hex8(offset) + " 00000004";
  };
  const std::string other = line + " 00000004\r\n";  // 45 bytes, naming another file
  // A commented-out record of this file (46 bytes).
  const std::string commented = "#22000099 00020000 \"old\" \"a\" 00000000 00000010";
  // 400 own records past the file reader's 16 KB piece, the last spoiled; `put_in` bytes more.
  auto long_listing = [&](size_t put_in, const std::function<std::string(std::string)>& spoil) {
    constexpr uint32_t kCount = 400;
    const uint32_t data = kCount * 45 + static_cast<uint32_t>(put_in) + 1;
    std::string text;
    for (uint32_t i = 0; i < kCount; ++i) {
      const std::string record = own(0x22000001 + i, data + 4 * i) + "\r\n";
      text += i + 1 < kCount ? record : spoil(record);
    }
    text += '\x1A';
    for (uint32_t i = 0; i < kCount; ++i) text += "DAT" + std::to_string(i % 10);
    return text;
  };
  // Three own records, CR LF after each, a terminator, then their data "DAT1DAT2DAT3" from byte
  // 136; `spoil` changes the third line, its CR LF excluded.
  auto third_spoiled = [&](const std::function<std::string(std::string)>& spoil) {
    return own(0x22000001, 136) + "\r\n" + own(0x22000002, 140) + "\r\n" + spoil(own(0x22000003, 144)) +
           "\r\n\x1A" + "DAT1DAT2DAT3";
  };
  struct Case {
    const char* name;
    std::string text;
    bool with_size;
    size_t records;
    const char* damage;  // empty: complete
  };
  const Case cases[] = {
      // A comment is no listing text, whatever it holds: the stop is judged from the byte that
      // made it, after any comment before it, and a CR inside a comment starts no line.
      {"commented-out record before the terminator", own(0x22000001, 94) + "\r\n" + commented + "\r\n\x1A" + "DAT0",
       true, 1, ""},
      {"commented-out record, then the data without a terminator",
       own(0x22000001, 93) + "\r\n" + commented + "\r\n" + "xDAT", true, 1, ""},
      {"comment holding a CR and a record after the terminator",
       own(0x22000001, 98) + "\r\n\x1A\r\n#note\r" + own(0x22000002, 0) + "\n" + "DAT0", true, 1, ""},
      // The stopped line holds a record when a whole one begins on it, or a record's other fields
      // follow its id field, whatever that holds: the last record's damage is named too.
      {"two bytes put in before the last record",
       own(0x22000001, 93) + "\r\n  " + own(0x22000002, 97) + "\r\n\x1A" + "DAT0DAT1", true, 1,
       "at line 2 (byte 45) it holds byte 0x20 where the resource id belongs"},
      {"digit dropped from the last record's id",
       own(0x22000001, 90) + "\r\n" + own(0x22000002, 94).substr(1) + "\r\n\x1A" + "DAT0DAT1", true, 1,
       "at line 2 (byte 52) it holds byte 0x20 where the resource id belongs"},
      {"letter put into the last record's id",
       own(0x22000001, 92) + "\r\n" + own(0x22000002, 96).insert(4, "Z") + "\r\n\x1A" + "DAT0DAT1", true, 1,
       "at line 2 (byte 49) it holds 'Z' where the resource id belongs"},
      {"letter put into the last of 400 records, past the reader's first piece",
       long_listing(1, [](std::string record) { return record.insert(4, "Z"); }), true, 399,
       "at line 400 (byte 17959) it holds 'Z' where the resource id belongs"},
      {"two bytes put in before the last of 400 records",
       long_listing(2, [](std::string record) { return "  " + record; }), true, 399,
       "at line 400 (byte 17955) it holds byte 0x20 where the resource id belongs"},
      {"terminator over a digit of the last of 400 records",
       long_listing(0, [](std::string record) { return record.replace(0, 1, "\x1A"); }), true, 399,
       "at line 400 (byte 17955) it holds byte 0x1A where the resource id belongs"},
      // A '#' after some of an id's digits begins a comment inside a record begun: the stop it
      // leads to is damage, not the listing's end.
      {"'#' over a middle digit of the last record's id",
       own(0x22000001, 136) + "\r\n" + own(0x22000002, 140) + "\r\n" + own(0x22000003, 144).replace(5, 1, "#") +
           "\r\n\x1A" + "DAT0DAT1DAT2",
       true, 2, "at line 4 (byte 135) it holds byte 0x1A where the resource id belongs"},
      // A record's fields after its id are listing text wherever they begin between the stop and
      // the data, after a line end, a zero byte or a terminator too.
      {"CR LF over the last record's first two digits",
       own(0x22000001, 136) + "\r\n" + own(0x22000002, 140) + "\r\n\r\n" + own(0x22000003, 144).substr(2) +
           "\r\n\x1A" + "DAT0DAT1DAT2",
       true, 2, "at line 3 (byte 90) it holds byte 0x0D where the resource id belongs"},
      {"'Z' and LF over two middle digits of the last record",
       own(0x22000001, 136) + "\r\n" + own(0x22000002, 140) + "\r\n" + own(0x22000003, 144).replace(3, 2, "Z\n") +
           "\r\n\x1A" + "DAT0DAT1DAT2",
       true, 2, "at line 3 (byte 93) it holds 'Z' where the resource id belongs"},
      {"CR LF put into the last record's id",
       own(0x22000001, 136) + "\r\n" + own(0x22000002, 140) + "\r\n" + own(0x22000003, 144).insert(4, "\r\n") +
           "\r\n\x1A" + "DAT0DAT1DAT2",
       true, 2, "at line 3 (byte 94) it holds byte 0x0D where the resource id belongs"},
      {"'Z' and a terminator put into the last record's id",
       own(0x22000001, 136) + "\r\n" + own(0x22000002, 140) + "\r\n" +
           own(0x22000003, 144).insert(4, "Z\x1A") + "\r\n\x1A" + "DAT0DAT1DAT2",
       true, 2, "at line 3 (byte 94) it holds 'Z' where the resource id belongs"},
      {"CR LF over the first two digits of the last of 400 records",
       long_listing(0, [](std::string record) { return record.replace(0, 2, "\r\n"); }), true, 399,
       "at line 400 (byte 17955) it holds byte 0x0D where the resource id belongs"},
      // A record whose fields begin before the data start is listing text, even where bytes put
      // in carry them past it.
      {"two bytes put into the last record's id, no terminator",
       own(0x22000001, 132) + "\n" + own(0x22000002, 136) + "\n" + own(0x22000003, 140).insert(4, "ZZ") + "\n" +
           "DAT0DAT1DAT2",
       true, 2, "at line 3 (byte 92) it holds 'Z' where the resource id belongs"},
      // Where no record before the stop lies in the file, its own records after the stop, with
      // their data past it and within the file, say that its data is still to come.
      {"terminator over the second record's first digit, the first record's data moved",
       other + "\x1A" + own(0x22000002, 136).substr(1) + "\r\n" + own(0x22000003, 140) + "\r\n\x1A" + "01234567",
       true, 1, "at line 2 (byte 45) it holds byte 0x1A where the resource id belongs"},
      {"terminator over the first digit of the only own record",
       other + "\x1A" + own(0x22000002, 136).substr(1) + "\r\n" + other + "\x1A" + "DAT0", true, 1,
       "at line 2 (byte 45) it holds byte 0x1A where the resource id belongs"},
      {"terminator at byte 0 over a whole listing",
       "\x1A" + own(0x22000001, 91).substr(1) + "\r\n" + own(0x22000002, 95) + "\r\n\x1A" + "DAT0DAT1", true, 0,
       "at line 1 (byte 0) it holds byte 0x1A where the resource id belongs"},
      {"'Z' and a terminator over the first two digits of the only own record",
       other + "Z\x1A" + own(0x22000002, 91).substr(2) + "\r\n\x1A" + "DAT0", true, 1,
       "at line 2 (byte 45) it holds 'Z' where the resource id belongs"},
      {"a terminator over a line end, a comment holding another, then an own record whose data ends the file",
       line + " 00000004" + "\x1A\n#\x1A note\n" + own(0x22000002, 102) + "\n\x1A" + "DAT0", true, 1,
       "at line 1 (byte 43) it holds byte 0x1A where the line end belongs"},
      {"a line end taken out before a comment that begins with a terminator",
       line + " 00000004" + "#\x1A note\n" + own(0x22000002, 100) + "\n\x1A" + "DAT0", true, 1,
       "at line 1 (byte 44) it holds byte 0x1A where the resource id belongs"},
      {"terminator, then an own record whose data lies past the file's end",
       other + "\x1A" + own(0x22000002, 0x1000) + "\r\n", true, 1, ""},
      {"terminator, then an own record whose data lies before the stop", other + "\x1A" + own(0x22000002, 10) + "\r\n",
       true, 1, ""},
      {"blank lines after the last record", line + "\r\n\r\n  \r\n", false, 1, ""},
      {"comment at the end without a line feed", line + "\r\n# the end", false, 1, ""},
      {"end-of-file mark", line + "\r\n\x1A", false, 1, ""},
      {"terminator after CR LF", line + " 00000004\r\n\x1A" + "0123", true, 1, ""},
      {"terminator after LF alone", line + " 00000004\n\x1A" + "0123", true, 1, ""},
      {"text after blank lines", line + "\r\n\r\nmore", false, 1,
       "at line 2 (byte 36) it holds byte 0x0D where the resource id belongs"},
      {"end-of-file mark before more records", line + "\r\n\x1A" + line + "\r\n", false, 1,
       "at line 2 (byte 36) it holds byte 0x1A where the resource id belongs"},
      {"end-of-file mark after the offset, before more records", line + "\x1A" + line + "\r\n", false, 1,
       "at line 1 (byte 34) it holds byte 0x1A where the line end belongs"},
      {"end-of-file mark followed by padding", line + "\r\n\x1A\r\n" + zero + "\x1A\n", false, 1, ""},
      {"packed listing without its terminator", line + " 00000004\r\nPK", true, 1,
       "at line 2 (byte 45) it holds 'P' where the resource id belongs"},
      // Where the data's start is unknown, a byte other than a terminator or a zero byte may end
      // the listing only where a terminator follows it.
      {"stray byte, then the file's end", line + " 00000004\r\nZ", true, 1,
       "at line 2 (byte 46) the file ends before the byte that closes its listing"},
      {"blank line, then the file's end", line + " 00000004\r\n\r\n", true, 1,
       "at line 3 (byte 47) the file ends before the byte that closes its listing"},
      {"stray byte and a blank line, then a terminator", line + " 00000004\r\nZ\r\n\x1A", true, 1, ""},
      {"zero byte, then the file's end", line + " 00000004\r\n" + zero + "\r\n", true, 1, ""},
      {"packed file that ends after its listing", line + " 00000004\r\n", true, 1,
       "at line 2 (byte 45) the file ends before the byte that closes its listing"},
      {"packed file that ends inside its last line end", line + " 00000004", true, 1,
       "at line 1 (byte 43) the file ends before the byte that closes its listing"},
      {"empty packed file", "", true, 0, "at line 1 (byte 0) the file ends before the byte that closes its listing"},
      {"terminator right after the size", line + " 00000004\x1A" + "0123", true, 1, ""},
      {"terminator inside a record", line + " 00000004\r\n2200\x1A", true, 1,
       "at line 2 (byte 49) it holds byte 0x1A where the resource id belongs"},
      // Any byte ends a listing where a record begins when no listing text follows it: in a
      // packed file up to the first record's data, in a text map to its end.
      {"zero byte after CR LF, then the data", packed(46) + "\r\n" + zero + "0123", true, 1, ""},
      {"zero byte after LF alone, then data like a record", packed(45) + "\n" + zero + "22000002 0002", true, 1, ""},
      {"zero byte as the last separator, then the data", packed(44) + zero + "0123", true, 1, ""},
      {"other byte and zero padding, then the data", packed(50) + "\r\n\xFF" + zero + zero + zero + zero + "0123",
       true, 1, ""},
      {"zero byte before more listing", packed(200) + "\r\n" + zero + line + " 00000004\r\n\x1A", true, 1,
       "at line 2 (byte 45) it holds byte 0x00 where the resource id belongs"},
      // A terminator is the usual stop: listing text after it is damage all the same, padding up
      // to the data is not; data right after it is never read as listing.
      {"terminator before more listing", packed(200) + "\r\n\x1A" + line + " 00000004\r\n\x1A", true, 1,
       "at line 2 (byte 45) it holds byte 0x1A where the resource id belongs"},
      {"terminator after the size, before more listing", packed(200) + "\x1A\r\n" + line + " 00000004\r\n\x1A",
       true, 1, "at line 1 (byte 43) it holds byte 0x1A where the line end belongs"},
      {"terminator and padding, then the data", packed(49) + "\r\n\x1A\r\n" + zero + "0123", true, 1, ""},
      {"terminator, then data like a listing", packed(46) + "\r\n\x1A" + line + " 00000004\r\n", true, 1, ""},
      // Bytes before the data that are no record (those of a record that now names another
      // file) are no listing text.
      {"terminator, then bytes of no record", packed(50) + "\r\n\x1APK\x03\x04" + "0123", true, 1, ""},
      {"zero byte, then bytes of no record", packed(50) + "\r\n" + zero + "0123" + "0123", true, 1, ""},
      {"no terminator, then bytes of no record", packed(49) + "\r\nPK\x03\x04" + "0123", true, 1, ""},
      {"no terminator, then bytes of no record that begin with digits", packed(49) + "\r\n12\x03\x04" + "0123",
       true, 1, ""},
      {"zero byte, then a comment line and more listing", packed(200) + "\r\n" + zero + "# more\n" + line +
       " 00000004\r\n\x1A", true, 1, "at line 2 (byte 45) it holds byte 0x00 where the resource id belongs"},
      // Where the data's start is known, a byte written over a digit of a record's id, or put in
      // before it, is damage wherever the records after it lie, the last one included.
      {"zero byte over the first digit of a record, more records after it",
       packed(136) + "\r\n" + zero + packed(140).substr(1) + "\r\n" + packed(144) + "\r\n\x1A" + "012345678901",
       true, 1, "at line 2 (byte 45) it holds byte 0x00 where the resource id belongs"},
      {"terminator over the first digit of a record, more records after it",
       packed(136) + "\r\n\x1A" + packed(140).substr(1) + "\r\n" + packed(144) + "\r\n\x1A" + "012345678901",
       true, 1, "at line 2 (byte 45) it holds byte 0x1A where the resource id belongs"},
      {"line feed over the first digit of a record, more records after it",
       packed(136) + "\r\n\n" + packed(140).substr(1) + "\r\n" + packed(144) + "\r\n\x1A" + "012345678901",
       true, 1, "at line 2 (byte 45) it holds byte 0x0A where the resource id belongs"},
      {"zero byte over the first digit of the last record",
       packed(91) + "\r\n" + zero + packed(95).substr(1) + "\r\n\x1A" + "01234567", true, 1,
       "at line 2 (byte 45) it holds byte 0x00 where the resource id belongs"},
      {"letter over a later digit of the last record",
       packed(91) + "\r\n22Z" + packed(95).substr(3) + "\r\n\x1A" + "01234567", true, 1,
       "at line 2 (byte 47) it holds 'Z' where the resource id belongs"},
      {"letter put in before the last record", packed(92) + "\r\nZ" + packed(96) + "\r\n\x1A" + "01234567", true, 1,
       "at line 2 (byte 45) it holds 'Z' where the resource id belongs"},
      // Without own records the data's start is not known: the terminator ends the listing.
      {"terminator where no record lies in the file", line + " 00000004\r\n\x1A" + line + " 00000004\r\n", true, 1,
       ""},
      {"text map ending in a zero byte", line + "\r\n" + zero, false, 1, ""},
      {"text map ending in a zero byte and line ends", line + "\r\n" + zero + "\r\n", false, 1, ""},
      {"text after a text map's zero byte", line + "\r\n" + zero + "more", false, 1,
       "at line 2 (byte 36) it holds byte 0x00 where the resource id belongs"},
      // A zero byte after blanks closes a listing as a zero byte at the stop does.
      {"blank line, then a zero byte and the file's end", other + other + other + "\r\n" + zero, true, 3, ""},
      {"spaces, then a zero byte and the file's end", other + other + other + "  " + zero, true, 3, ""},
      {"blank line, then a terminator", other + other + other + "\r\n\x1A", true, 3, ""},
      // Where a line end and a 0x1A close the listing, the bytes between a stop in a record's
      // id and that 0x1A are the listing's own, however the rest of the record is damaged.
      {"'O' typed for '0' in the last id and its offset",
       third_spoiled([](std::string r) { return r.replace(4, 1, "O").replace(32, 1, "O"); }), true, 2,
       "at line 3 (byte 94) it holds 'O' where the resource id belongs"},
      {"spaces over the same two places",
       third_spoiled([](std::string r) { return r.replace(4, 1, " ").replace(32, 1, " "); }), true, 2,
       "at line 3 (byte 94) it holds byte 0x20 where the resource id belongs"},
      {"'p' in the last id and its size",
       third_spoiled([](std::string r) { return r.replace(4, 1, "p").replace(38, 1, "p"); }), true, 2,
       "at line 3 (byte 94) it holds 'p' where the resource id belongs"},
      {"14 zero bytes from the id's eighth byte over the name's closing quote",
       third_spoiled([](std::string r) { return r.replace(7, 14, std::string(14, '\0')); }), true, 2,
       "at line 3 (byte 97) it holds byte 0x00 where the resource id belongs"},
      {"15 zero bytes from the id's eighth byte",
       third_spoiled([](std::string r) { return r.replace(7, 15, std::string(15, '\0')); }), true, 2,
       "at line 3 (byte 97) it holds byte 0x00 where the resource id belongs"},
      {"16 bytes of 0xFF from the id's eighth byte over the path's opening quote",
       third_spoiled([](std::string r) { return r.replace(7, 16, std::string(16, '\xFF')); }), true, 2,
       "at line 3 (byte 97) it holds byte 0xFF where the resource id belongs"},
      {"0x1A over the id's fifth byte and 'O' in its offset",
       third_spoiled([](std::string r) { return r.replace(4, 1, "\x1A").replace(32, 1, "O"); }), true, 2,
       "at line 3 (byte 94) it holds byte 0x1A where the resource id belongs"},
      {"0x1A put in after the id's fourth digit and 'O' in its offset",
       third_spoiled([](std::string r) { return r.replace(32, 1, "O").insert(4, "\x1A"); }), true, 2,
       "at line 3 (byte 94) it holds byte 0x1A where the resource id belongs"},
      {"'O' over the last id's first digit and its offset",
       third_spoiled([](std::string r) { return r.replace(0, 1, "O").replace(32, 1, "O"); }), true, 2,
       "at line 3 (byte 90) it holds 'O' where the resource id belongs"},
      // What lies between a listing without a terminator and its data, or after a terminator, may
      // hold a line end and a 0x1A of its own.
      {"no terminator, then data of digits, a line end and a 0x1A",
       own(0x22000001, 90) + "\r\n" + own(0x22000002, 106) + "\r\n" + "12345678 text\r\n\x1A" + "DAT2", true, 2, ""},
      {"no terminator, a commented-out record's DOS text before the first data",
       own(0x22000001, 136) + "\r\n" + commented + "\r\n" + "Credits for the menu\r\nAdded by the build\r\n\x1A" +
           "DAT1",
       true, 1, ""},
      {"no terminator, a commented-out record's PNG before the first data",
       own(0x22000001, 109) + "\r\n" + commented + "\r\n" + "\x89PNG\r\n\x1A\n\0\0\0\rIHDR" + "DAT1", true, 1, ""},
      {"terminator, then a footer of digits, a line end and a 0x1A",
       own(0x22000001, 63) + "\r\n\x1A" + "20241212 build\r\n\x1A" + "DAT1", true, 1, ""},
      {"terminator after a line of spaces and a blank line", own(0x22000001, 52) + "\r\n  \r\n\r\n\x1A" + "DAT1", true,
       1, ""},
      // A date is no damaged id: its digits are cut twice.
      {"no terminator, a commented-out record's text that begins with a date and a quoted word",
       own(0x22000001, 188) + "\r\n" + own(0x22000002, 192) + "\r\n" + commented + "\r\n" +
           "2024-01-01 \"New year\" party\r\nAdded by the build\r\n\x1A" + "DAT1DAT2",
       true, 2, ""},
      {"no terminator, a commented-out record's CSV that begins with a date",
       own(0x22000001, 160) + "\r\n" + own(0x22000002, 164) + "\r\n" + commented + "\r\n" +
           "1999-12-31,\"name\",3\r\n\x1A" + "DAT1DAT2",
       true, 2, ""},
      // A record's last fields that follow a damaged id are tried after a name's closing quote
      // and any byte, a zero byte included.
      {"a damaged id and a zero byte between the name and the path, no terminator",
       own(0x22000001, 135) + "\r\n" + own(0x22000002, 139) + "\r\n" +
           own(0x22000003, 143).replace(4, 1, "Z").replace(21, 1, zero) + "\r\n" + "DAT1DAT2DAT3",
       true, 2, "at line 3 (byte 94) it holds 'Z' where the resource id belongs"},
      {"a terminator over the last id's first digit and a zero byte between the name and the path",
       third_spoiled([&](std::string r) { return r.replace(0, 1, "\x1A").replace(21, 1, zero); }), true, 2,
       "at line 3 (byte 90) it holds byte 0x1A where the resource id belongs"},
      {"a terminator over the last id's first digit, and bytes put in carry its path past the data start",
       own(0x22000001, 135) + "\r\n" + own(0x22000002, 139) + "\r\n" +
           own(0x22000003, 143).replace(0, 1, "\x1A").insert(22, std::string(22, 'Z')) + "\r\n" + "DAT1DAT2DAT3",
       true, 2, "at line 3 (byte 90) it holds byte 0x1A where the resource id belongs"},
      // A '#' right after a last separator that is no blank cannot be told: the byte before it
      // may have been written over a line end of one byte (the '#' then begins a comment line,
      // whose record stays a comment) or over the first of two (a record follows the '#'). The
      // listing broke off at the '#'; a zero byte there is judged as the close it may be.
      {"'Z#' over a middle record's CR LF", own(0x22000001, 136) + "\r\n" + own(0x22000002, 140) + "Z#" +
       own(0x22000003, 144) + "\r\n\x1A" + "DAT1DAT2DAT3", true, 2,
       "at line 2 (byte 89) it holds '#' where the line end belongs"},
      {"zero byte and '#' over a middle record's CR LF", own(0x22000001, 136) + "\r\n" + own(0x22000002, 140) + zero +
       "#" + own(0x22000003, 144) + "\r\n\x1A" + "DAT1DAT2DAT3", true, 2,
       "at line 2 (byte 88) it holds byte 0x00 where the line end belongs"},
      {"0xFF and '#' over a middle record's CR LF", own(0x22000001, 136) + "\r\n" + own(0x22000002, 140) + "\xFF#" +
       own(0x22000003, 144) + "\r\n\x1A" + "DAT1DAT2DAT3", true, 2,
       "at line 2 (byte 89) it holds '#' where the line end belongs"},
      {"'0#' over a middle record's CR LF", own(0x22000001, 136) + "\r\n" + own(0x22000002, 140) + "0#" +
       own(0x22000003, 144) + "\r\n\x1A" + "DAT1DAT2DAT3", true, 2,
       "at line 2 (byte 89) it holds '#' where the line end belongs"},
      {"'Z#' over a text map's CR LF", line + "Z#" + line + "\r\n", false, 1,
       "at line 1 (byte 35) it holds '#' where the line end belongs"},
      {"'J' over the LF before a commented-out older version of the next record",
       own(0x22000001, 134) + "J" + "#" + own(0x22000002, 138) + "\n" + own(0x22000002, 142) + "\n\x1A" +
           "DAT1OLDBDAT2",
       true, 1, "at line 1 (byte 44) it holds '#' where the line end belongs"},
      {"CR written over and LF taken out before a commented-out older version",
       own(0x22000001, 136) + "J" + "#" + own(0x22000002, 140) + "\r\n" + own(0x22000002, 144) + "\r\n\x1A" +
           "DAT1OLDBDAT2",
       true, 1, "at line 1 (byte 44) it holds '#' where the line end belongs"},
      {"zero byte over the LF before a commented-out record no longer listed",
       own(0x22000001, 134) + zero + "#" + own(0x22000009, 138) + "\n" + own(0x22000002, 142) + "\n\x1A" +
           "DAT1OLD9DAT2",
       true, 1, "at line 1 (byte 43) it holds byte 0x00 where the line end belongs"},
      // A '#' as the last separator with a terminating byte after it begins no comment: the
      // terminating byte is the line end it skips, and the listing closes there.
      {"'#' as the last separator right before the terminator", own(0x22000001, 45) + "#\x1A" + "DAT1", true, 1,
       ""},
      {"'#' as the last separator right before a zero byte", own(0x22000001, 45) + "#" + zero + "DAT1", true, 1, ""},
      {"lines ending '#' LF, the last '#' right before the terminator",
       own(0x22000001, 90) + "#\n" + own(0x22000002, 94) + "#\x1A" + "DAT1DAT2", true, 2, ""},
      {"lines ending CR LF, the last '#' right before a zero byte",
       own(0x22000001, 90) + "\r\n" + own(0x22000002, 94) + "#" + zero + "DAT1DAT2", true, 2, ""},
      {"lines ending CR LF, the last '#' right before the terminator",
       own(0x22000001, 90) + "\r\n" + own(0x22000002, 94) + "#\x1A" + "DAT1DAT2", true, 2, ""},
      {"no own record, the last '#' right before the terminator", line + " 00000004#\x1A" + "0123", true, 1, ""},
      {"a text map's last '#' right before an end-of-file mark", line + "#\x1A", false, 1, ""},
      {"a trailing comment right after a separator that is no blank",
       own(0x22000001, 53) + ";# note\n\x1A" + "DAT1", true, 1,
       "at line 1 (byte 44) it holds '#' where the line end belongs"},
      {"a zero byte closing the listing, then bytes of no record that begin with '#'",
       own(0x22000001, 53) + zero + "# old\n\x1A" + "PK" + "DAT1", true, 1, ""},
      {"trailing comments after a blank, and a comment at a line's start",
       own(0x22000001, 146) + " # note\r\n" + own(0x22000002, 150) + "\t#\r\n" + "#" + own(0x22000003, 153) +
           "\r\n\x1A" + "DAT1DAT2",
       true, 2, ""},
      // No name or path holds a zero byte, a line end, a 0x1A or 0xFF: zeros begun inside a name
      // that run past a later record's opening quote would give this record that one's path and
      // data.
      {"zeros from inside a name into the next record's name",
       third_spoiled([](std::string r) { return r; }).replace(64, 46, std::string(46, '\0')), true, 1,
       "at line 2 (byte 64) it holds byte 0x00 where the quoted name belongs"},
      {"0xFF from inside a name into the next record's name",
       third_spoiled([](std::string r) { return r; }).replace(64, 46, std::string(46, '\xFF')), true, 1,
       "at line 2 (byte 64) it holds byte 0xFF where the quoted name belongs"},
      {"a zero byte inside a path", line.substr(0, 23) + zero + line.substr(24) + "\r\n" + line + "\r\n", false, 0,
       "at line 1 (byte 23) it holds byte 0x00 where the quoted path belongs"},
      {"a line end put into a name", line.substr(0, 19) + "\n" + line.substr(19) + "\r\n", false, 0,
       "at line 1 (byte 19) it holds byte 0x0A where the quoted name belongs"},
      {"a 0x1A inside the last name", other + "22000002 00020000 \"x\x1Ay\" \"b\" 00000000 00000004\r\n\x1A", true, 1,
       "at line 2 (byte 65) it holds byte 0x1A where the quoted name belongs"},
      // A name written where file names are Latin-1 may hold a 'ÿ' (0xFF); an erased run is never
      // one byte.
      {"one 0xFF at the end of a name and one inside a path",
       other + "22000002 00020000 \"caf\xFF\" \"b\xFF.bin\" 00000000 00000004\r\n" + other + "\x1A", true, 3, ""},
      {"a name of one 0xFF", other + "22000002 00020000 \"\xFF\" \"b\" 00000000 00000004\r\n\x1A", true, 2, ""},
      {"two 0xFF together in a name", other + "22000002 00020000 \"ca\xFF\xFF\" \"b\" 00000000 00000004\r\n\x1A",
       true, 1, "at line 2 (byte 66) it holds byte 0xFF where the quoted name belongs"},
  };
  for (const Case& c : cases) {
    for (bool through_file : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (through_file ? ", through a file" : ", from memory"));
      const RezTextMap map = through_file ? Parse_File(c.text, c.with_size) : Parse(c.text, c.with_size);
      EXPECT_EQ(map.records.size(), c.records);
      EXPECT_EQ(map.complete, std::string(c.damage).empty());
      EXPECT_EQ(map.damage, c.damage);
    }
  }
}

// Every byte over the line end before a comment line that holds a record once live (an older
// version of a live id, before or after its live line, or an id no longer listed), in LF listings
// and in CR LF ones whose CR is written over and whose LF is taken out, closed by a 0x1A, a zero
// byte or nothing: the comment stays a comment. A blank still ends the line and the listing is
// read whole; any other byte (the LF's bit flips among them) is named, and no reading holds the
// commented-out record.
TEST(RezTextMap, ADamagedLineEndBeforeACommentNeverRevivesItsRecord) {
  struct Layout {
    const char* name;
    uint32_t commented;   // the id of the commented-out record
    bool after_its_line;  // the comment follows the second record's line, not the first's
  };
  const Layout layouts[] = {{"an older version before its live line", 0x22000002, false},
                            {"an older version after its live line", 0x22000002, true},
                            {"an id no longer listed", 0x22000009, false}};
  auto line = [](uint32_t id, uint32_t offset) {
    return writers::Hex8(id) + " 00020000 \"a\" \"a\" " + writers::Hex8(offset) + " 00000004";
  };
  // The records' data follow the listing: the first record's, the commented-out one's, the second's.
  auto listing = [&](const Layout& layout, const std::string& line_end, const std::string& damaged_end,
                     const std::string& close, uint32_t data) {
    const std::string comment = "#" + line(layout.commented, data + 4) + line_end;
    std::string text = line(0x22000001, data) + (layout.after_its_line ? line_end : damaged_end);
    if (!layout.after_its_line) text += comment;
    text += line(0x22000002, data + 8) + (layout.after_its_line ? damaged_end : line_end);
    if (layout.after_its_line) text += comment;
    return text + close;
  };
  const std::string closes[] = {"\x1A", std::string(1, '\0'), ""};
  for (const Layout& layout : layouts) {
    for (const std::string& close : closes) {
      for (const std::string line_end : {"\n", "\r\n"}) {
        for (int byte = 0; byte < 256; ++byte) {
          const std::string damaged_end(1, static_cast<char>(byte));
          const uint32_t data = static_cast<uint32_t>(listing(layout, line_end, damaged_end, close, 0).size());
          const std::string text = listing(layout, line_end, damaged_end, close, data) + "DAT1OLDCDAT2";
          for (bool through_file : {false, true}) {
            SCOPED_TRACE(std::string(layout.name) + ", line end " + rez_property::Printable(line_end) + ", close " +
                         rez_property::Printable(close) + ", byte " + std::to_string(byte) +
                         (through_file ? ", through a file" : ", from memory"));
            const RezTextMap map = through_file ? Parse_File(text, true) : Parse(text, true);
            for (const RezRecord& record : map.records) EXPECT_NE(record.offset, data + 4);
            if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n') {
              EXPECT_TRUE(map.complete) << map.damage;
              ASSERT_EQ(map.records.size(), 2u);
              EXPECT_EQ(map.records[0].offset, data);
              EXPECT_EQ(map.records[1].offset, data + 8);
            } else {
              EXPECT_FALSE(map.complete);
            }
          }
        }
      }
    }
  }
}

// A record's offset is a position in the file its path names. Only the packed file's own records
// say where its data begins: records of other files never end its listing, wherever their
// offsets point, and an own record whose offset lies inside the listing is left out and named,
// while the records after it are read.
TEST(RezTextMap, APackedListingIsReadWholeWhateverItsOffsetsSay) {
  constexpr int64_t kAfterListing = -1;  // the record's four bytes follow the listing, in this file
  struct Line {
    uint32_t id;
    std::string path;  // "a" is the packed file itself
    int64_t offset;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    bool terminator;
    std::vector<uint32_t> kept;
    std::vector<uint32_t> named;  // left out for an offset inside the listing
  };
  // Each line is 45 bytes, so three lines run to byte 135.
  const Case cases[] = {
      {"another file's record at an offset inside the listing ahead",
       {{1, "x", 60}, {2, "a", kAfterListing}, {3, "a", kAfterListing}}, true, {1, 2, 3}, {}},
      {"first record's data left behind, its path naming another file",
       {{1, "x", kAfterListing}, {2, "a", kAfterListing}, {3, "a", kAfterListing}}, true, {1, 2, 3}, {}},
      {"other files' records only, at any offsets", {{1, "x", 0}, {2, "x", 0x1000}, {3, "x", 100}}, true, {1, 2, 3},
       {}},
      {"other files' records and no terminator", {{1, "x", 50}, {2, "a", kAfterListing}, {3, "x", 91}}, false,
       {1, 2, 3}, {}},
      {"own offset inside the listing ahead, at the start of a later line",
       {{1, "a", kAfterListing}, {2, "a", 90}, {3, "a", kAfterListing}}, true, {1, 3}, {2}},
      {"own offset inside the next line", {{1, "a", 80}, {2, "a", kAfterListing}, {3, "a", kAfterListing}}, true,
       {2, 3}, {1}},
      {"own offset back at the listing's start", {{1, "a", kAfterListing}, {2, "a", 0}, {3, "a", kAfterListing}}, true,
       {1, 3}, {2}},
      {"own offset inside the listing and no terminator",
       {{1, "a", kAfterListing}, {2, "a", 90}, {3, "a", kAfterListing}}, false, {1, 3}, {2}},
      {"every own offset inside the listing", {{1, "a", 10}, {2, "a", 100}, {3, "x", 0}}, true, {3}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t listing_size = c.lines.size() * 45 + (c.terminator ? 1 : 0);
    std::string text;
    std::string data;
    for (const Line& line : c.lines) {
      const bool after = line.offset == kAfterListing;
      const uint32_t offset = static_cast<uint32_t>(after ? listing_size + data.size() : line.offset);
      text += writers::TextMapLine(line.id, writers::AttributeWord(0, 2, 0, 0), "n", line.path, offset, true, 4);
      if (after) data += "0123";
    }
    ASSERT_EQ(text.size(), c.lines.size() * 45);
    if (c.terminator) text += '\x1A';
    const RezTextMap map = Parse(text + data, true);
    EXPECT_TRUE(map.complete) << map.damage;
    std::vector<uint32_t> kept;
    for (const RezRecord& record : map.records) kept.push_back(record.id);
    EXPECT_EQ(kept, c.kept);
    ASSERT_EQ(map.left_out.size(), c.named.size());
    for (size_t i = 0; i < c.named.size(); ++i) {
      const std::string& words = map.left_out[i].words;
      EXPECT_EQ(map.left_out[i].id, c.named[i]);
      EXPECT_NE(words.find("Resource ID (" + std::to_string(c.named[i]) + "): its offset"), std::string::npos)
          << words;
      EXPECT_NE(words.find("lies inside this file's own listing, which runs to byte 133; left out."),
                std::string::npos)
          << words;
    }
  }
}

// Data after a packed file's terminator is never read as listing, even when the listing's lines
// end in a line feed alone and the data looks like a record.
TEST(RezTextMap, DataAfterTheTerminatorIsNeverReadAsARecord) {
  const std::string record = "22000001 00020000 \"a\" \"packed_rezmap_0.pck\" 00000000 00000031\n";
  const std::string data = "22000099 00020000 \"x\" \"y\" 00000000 00000001\n";
  const RezTextMap map = Parse(record + "\x1A" + data, true);
  ASSERT_EQ(map.records.size(), 1u);
  EXPECT_EQ(map.records[0].id, 0x22000001u);
  EXPECT_TRUE(map.complete) << map.damage;
}

// Where the data's start is unknown, the search after a terminator reads the rest of the file
// for the file's own records. A record's path is looked up (a stat, in the game) only when its
// offset could hold data still to come: past the stop and within the file.
TEST(RezTextMap, TheSearchAfterAStopAsksAPathOnlyWhereTheOffsetCouldHoldData) {
  const std::string other = "22000001 00020000 \"a\" \"b\" 00000000 00000004\r\n";
  std::string text = other + "\x1A";
  for (uint32_t i = 0; i < 200; ++i) {
    const uint32_t offset = i % 50 == 0 ? 100 : 0x7FFFFFF0u - i;  // 4 of them within the file
    text += writers::TextMapLine(0x22000100 + i, writers::AttributeWord(0, 2, 0, 0), "n", "c", offset, true, 4);
  }
  for (bool through_file : {false, true}) {
    SCOPED_TRACE(through_file ? "through a file" : "from memory");
    int asked = 0;
    auto names_a = [&asked](const std::vector<std::string>& parts) {
      if (parts == std::vector<std::string>{"c"}) ++asked;
      return parts == std::vector<std::string>{"a"};
    };
    const RezTextMap map = rez_property::Read(text, true, through_file, names_a);
    EXPECT_TRUE(map.complete) << map.damage;
    EXPECT_EQ(map.records.size(), 1u);
    EXPECT_EQ(asked, 4);
  }
}

// Random valid listings are read whole and say nothing; one byte written over, put into or
// taken out of one record's line is named, or every record is still read. Every fourth listing
// is read through a file as well, which must say the same as memory.
TEST(RezTextMap, EveryOneByteDamageOfAValidListingIsNamedOrLosesNothing) {
  for (uint64_t seed = 1; seed <= 3000; ++seed) {
    rez_property::Draws draws(seed);
    const std::string failure = rez_property::Check(draws, 40, seed % 4 == 0);
    ASSERT_EQ(failure, "") << "seed " << seed;
  }
}

// The damages of a disk or an editor at every place of a record's line, the last record's and a
// middle one's, in listings of every kind: two bytes apart (over every digit of the id and every
// later byte; over its first digit, every pair of bytes), runs of zero bytes and 0xFF of every
// length from two bytes before the line to its last byte, and pieces of another record's line
// written over or put in there. Each is named, or loses only what cannot be told.
TEST(RezTextMap, EveryPlaceOfALineDamageIsNamedOrLosesOnlyWhatCannotBeTold) {
  using rez_property::Edit;
  struct Kind {
    const char* name;
    std::function<bool(const rez_property::Listing&)> fits;
  };
  auto ends_with = [](const rez_property::Listing& l, char c) {
    return l.close < l.bytes.size() && l.bytes[l.close] == c;
  };
  const Kind kinds[] = {
      {"own records and a 0x1A", [&](const auto& l) { return l.packed && l.has_own && ends_with(l, '\x1A'); }},
      {"own records and a zero byte", [&](const auto& l) { return l.packed && l.has_own && ends_with(l, '\0'); }},
      {"own records and no terminator", [](const auto& l) { return l.packed && l.has_own && !l.terminated; }},
      {"no own record", [](const auto& l) { return l.packed && !l.has_own; }},
      {"a text map", [](const auto& l) { return !l.packed; }},
  };
  const size_t kRuns[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 64, 512};
  for (const Kind& kind : kinds) {
    rez_property::Listing listing;
    auto fits = [&] { return kind.fits(listing) && listing.records.size() >= 3 && listing.records.size() <= 6; };
    for (uint64_t seed = 1; seed <= 10000 && !fits(); ++seed) {
      rez_property::Draws draws(seed);
      listing = rez_property::Make_Listing(draws);
    }
    ASSERT_TRUE(fits()) << kind.name;
    ASSERT_EQ(rez_property::Check_Valid(listing, false), "") << kind.name;
    const size_t count = listing.records.size();
    for (size_t target : {count - 1, count / 2}) {
      SCOPED_TRACE(std::string(kind.name) + ", record " + std::to_string(target));
      const rez_property::Written& record = listing.records[target];
      const rez_property::Written& other = listing.records[target == 0 ? 1 : 0];
      const std::string other_line = listing.bytes.substr(other.line_begin, other.line_end - other.line_begin);
      std::vector<rez_property::Change> changes;
      for (size_t digit = record.line_begin; digit < record.line_begin + 8; ++digit) {
        for (size_t later = digit + 1; later < record.line_end; ++later) {
          for (size_t a = 0; a < std::size(rez_property::kSlipBytes); ++a) {
            for (size_t b = 0; b < std::size(rez_property::kSlipBytes); ++b) {
              // Every pair over the first digit; over the others, the pairs in turn.
              if (digit != record.line_begin && (a + later) % 14 != b) continue;
              if (digit != record.line_begin && (digit + later) % 14 != a) continue;
              changes.push_back({{{Edit::Over, later, std::string(1, rez_property::kSlipBytes[b])},
                                  {Edit::Over, digit, std::string(1, rez_property::kSlipBytes[a])}}});
            }
          }
        }
      }
      const size_t first = record.line_begin >= 2 ? record.line_begin - 2 : 0;
      for (size_t at = first; at < record.line_end; ++at) {
        for (size_t length : kRuns) {
          const size_t room = std::min(length, listing.close - at);
          for (char byte : {'\0', '\xFF'}) changes.push_back({{{Edit::Over, at, std::string(room, byte)}}});
        }
        for (size_t length : {size_t{3}, size_t{9}, size_t{16}}) {
          const std::string piece = other_line.substr(at % (other_line.size() - length + 1), length);
          changes.push_back({{{Edit::Into, at, piece}}});
          changes.push_back({{{Edit::Over, at, piece}}});
        }
      }
      std::string changed;
      for (const rez_property::Change& change : changes) {
        const std::string failure = rez_property::Check_Change(listing, change, false, changed);
        ASSERT_EQ(failure, "");
      }
    }
  }
}

// Three records written by hand, separated by spaces, ending in CR LF or LF alone, their data
// after a 0x1A; `own` says which lie in the packed file itself (the others name "textures/a.tga").
// A comment may follow the first record's line. Unless `packed`, a text map, which ends with its
// last line.
rez_property::Listing Hand_Listing(const std::vector<bool>& own, const std::string& line_end,
                                   const std::string& comment_after_first = "", bool packed = true) {
  using rez_property::detail::Record;
  std::vector<Record> records(own.size());
  size_t text_size = comment_after_first.size();
  for (size_t i = 0; i < own.size(); ++i) {
    Record& record = records[i];
    record.written.id = 0x22000001 + static_cast<uint32_t>(i);
    record.written.attributes = 0x00020000;
    record.name = "r";
    record.own = own[i];
    record.path = own[i] ? rez_property::kPackedName : "textures/a.tga";
    record.written.parts = own[i] ? Parts{rez_property::kPackedName} : Parts{"textures", "a.tga"};
    record.written.size = 4;
    for (std::string& separator : record.separators) separator = " ";
    record.line_end = line_end;
    text_size += rez_property::detail::Line_Of(record, packed).size();
  }
  rez_property::Listing listing;
  listing.packed = packed;
  listing.has_own = std::find(own.begin(), own.end(), true) != own.end();
  for (size_t i = 0; i < own.size(); ++i) {
    rez_property::Written written = records[i].written;
    written.offset = static_cast<uint32_t>(own[i] ? text_size + 1 + 4 * i : 0x100 * i);
    records[i].written.offset = written.offset;
    if (!packed) written.size = kRezSizeToEnd;
    listing.bytes += rez_property::detail::Line_Of(records[i], packed, listing.bytes.size(), &written);
    written.line_end = listing.bytes.size();
    listing.records.push_back(written);
    if (i == 0 && !comment_after_first.empty()) {
      listing.comments.push_back(listing.bytes.size());
      listing.bytes += comment_after_first;
    }
  }
  listing.close = listing.bytes.size();
  if (packed) listing.bytes += "\x1A" + std::string(4 * own.size(), 'D');
  return listing;
}

// Hand_Listing's three own records, their lines ending in LF, with a comment after the first line
// that holds an older version of the second record, whose data lies at the first record's or, when
// `into_listing`, at byte 0x10, inside the listing. The comment's record is noted among the
// listing's records once live, its fields where they stand after the '#'.
rez_property::Listing Once_Live_Listing(bool into_listing) {
  rez_property::detail::Record old;
  old.written.id = 0x22000002;
  old.written.attributes = 0x00020000;
  old.written.parts = {rez_property::kPackedName};
  old.written.size = 4;
  old.name = "old";
  old.path = rez_property::kPackedName;
  for (std::string& separator : old.separators) separator = " ";
  old.line_end = "\n";
  // The line is of fixed width: where the data lies is known once it is in place.
  rez_property::Listing listing =
      Hand_Listing({true, true, true}, "\n", "#" + rez_property::detail::Line_Of(old, true));
  const size_t hash = listing.comments[0];
  old.written.offset = into_listing ? 0x10 : static_cast<uint32_t>(listing.close + 1);
  rez_property::Written noted = old.written;
  const std::string line = rez_property::detail::Line_Of(old, true, hash + 1, &noted);
  listing.bytes.replace(hash + 1, line.size(), line);
  noted.line_begin = hash;
  noted.line_end = hash + 1 + line.size();
  listing.old_records.push_back(noted);
  return listing;
}

// A silent reading that holds these records.
RezTextMap Reading_Of(const std::vector<rez_property::Written>& records) {
  RezTextMap map;
  for (const rez_property::Written& written : records) {
    RezRecord record;
    record.id = written.id;
    for (size_t i = 0; i < written.parts.size(); ++i) {
      auto found = std::find(map.components.begin(), map.components.end(), written.parts[i]);
      if (found == map.components.end()) found = map.components.insert(found, written.parts[i]);
      record.components[i] = static_cast<uint16_t>(found - map.components.begin() + 1);
    }
    record.flags = static_cast<uint8_t>(written.attributes >> 24);
    record.type = static_cast<uint8_t>(written.attributes >> 16);
    record.attributes[0] = static_cast<uint8_t>(written.attributes >> 8);
    record.attributes[1] = static_cast<uint8_t>(written.attributes);
    record.offset = written.offset;
    record.size = written.size;
    map.records.push_back(record);
  }
  return map;
}

// The property lets a silent reading lose or alter only what its list says cannot be told. Each
// case is a damage that the reader names or reads within the list, and a silent reading that a
// looser list would let pass: a future reader that read so would lose or alter records unseen.
TEST(RezTextMap, TheListingPropertyAllowsOnlyWhatItsListSays) {
  using rez_property::Edit;
  using rez_property::Written;
  const std::vector<bool> all_own = {true, true, true};
  const std::vector<bool> none_own = {false, false, false};
  const rez_property::Listing crlf = Hand_Listing(all_own, "\r\n");
  const rez_property::Listing others = Hand_Listing(none_own, "\r\n");
  const Written& first = crlf.records[0];
  // An older version of the second record, commented out after the first record's line; its data
  // lies in the file (the first record's bytes).
  const rez_property::Listing revivable = Once_Live_Listing(false);
  const Written& old = revivable.old_records[0];
  const Written& live = revivable.records[2];
  const rez_property::Change hash_out = {{{Edit::Out, old.line_begin, "#"}}};
  // Such a comment whose offset points into the listing: its record, once read, is left out.
  const rez_property::Listing inside = Once_Live_Listing(true);
  // Own records whose data follows the listing directly, after a byte of no record.
  rez_property::Listing unterminated = Hand_Listing(all_own, "\r\n");
  unterminated.bytes[unterminated.close] = 'P';
  unterminated.terminated = false;
  const Written& last = unterminated.records[2];
  // A text map whose first line a comment of hex digits follows.
  const rez_property::Listing digits_after = Hand_Listing(none_own, "\n", "#820E1ab1\n", false);
  const rez_property::Listing* const hand_made[] = {&revivable, &inside, &unterminated, &digits_after};
  for (const rez_property::Listing* listing : hand_made) ASSERT_EQ(rez_property::Check_Valid(*listing, true), "");
  auto with = [](Written record, const std::function<void(Written&)>& alter) {
    alter(record);
    return record;
  };
  struct Case {
    const char* name;
    const rez_property::Listing& listing;
    rez_property::Change change;
    std::vector<Written> read;
  };
  const Case cases[] = {
      {"a '#' over a path's opening quote, after a blank, drops the record",
       crlf,
       {{{Edit::Over, first.path_open, "#"}}},
       {crlf.records[1], crlf.records[2]}},
      {"a zero byte over the separator after an intact id, and 'Z' over the offset, drop the record",
       crlf,
       {{{Edit::Over, first.offset_at, "Z"}, {Edit::Over, first.line_begin + 8, std::string(1, '\0')}}},
       {crlf.records[1], crlf.records[2]}},
      {"a 0x1A over the last digit of a size ends a listing of other files' records",
       others,
       {{{Edit::Over, others.records[0].size_at + 7, "\x1A"}}},
       {others.records[0]}},
      {"a hex digit over an offset's first digit gives it any value",
       crlf,
       {{{Edit::Over, first.offset_at, "A"}}},
       {with(first, [](Written& w) { w.offset = 0x12345678; }), crlf.records[1], crlf.records[2]}},
      {"a byte put into a path gives the offset a value that stands nowhere",
       crlf,
       {{{Edit::Into, first.path_open + 1, "x"}}},
       {with(first, [](Written& w) { w.offset = 0xDEADBEEF; }), crlf.records[1], crlf.records[2]}},
      {"a byte over a path gives it another record's path",
       others,
       {{{Edit::Over, others.records[0].path_open + 1, "x"}}},
       {with(others.records[0], [](Written& w) { w.parts = {rez_property::kPackedName}; }), others.records[1],
        others.records[2]}},
      {"a byte over the line end before a comment revives the comment's record",
       revivable,
       {{{Edit::Over, revivable.records[0].line_end - 1, "J"}}},
       {revivable.records[0], old, revivable.records[1], revivable.records[2]}},
      {"a comment's '#' taken out revives its record with no other id",
       revivable,
       hash_out,
       {revivable.records[0], with(old, [](Written& w) { w.id = 0xDEADBEEF; }), revivable.records[1], live}},
      {"a comment's '#' taken out revives its record with no live record's offset and size",
       revivable,
       hash_out,
       {revivable.records[0], with(old, [&](Written& w) {
         w.offset = live.offset;
         w.size = live.size;
       }),
        revivable.records[1], live}},
      {"a comment's '#' taken out revives its record with no id and offset that stand nowhere",
       revivable,
       hash_out,
       {revivable.records[0], with(old, [](Written& w) {
         w.id = 0x22FFFFFF;
         w.offset = 0x7FFFFFF0;
       }),
        revivable.records[1], live}},
      {"a comment's '#' taken out revives its record with no offset into the listing to drop the records after it",
       revivable,
       hash_out,
       {revivable.records[0], with(old, [](Written& w) { w.offset = 0x10; })}},
      {"a revived record's own offset into the listing says nothing of where the data begins",
       inside,
       {{{Edit::Out, inside.old_records[0].line_begin, "#"}}},
       {inside.records[0], inside.old_records[0]}},
      {"an offset read altered where the data follows a listing directly drops no record before the change",
       unterminated,
       {{{Edit::Over, last.offset_at, "A"}}},
       {with(last, [](Written& w) { w.offset = 0x10; })}},
      {"an offset that stands only in another changed line's digits drops no record before the change",
       unterminated,
       {{{Edit::Over, last.name_close - 1, "x"}, {Edit::Out, unterminated.records[1].path_open + 1, "p"}}},
       {with(last, [&](Written& w) { w.offset = unterminated.records[1].size; })}},
      {"a byte put into a path lets no size be read from the next line's id",
       crlf,
       {{{Edit::Into, first.path_open + 1, "x"}}},
       {with(first, [&](Written& w) { w.size = crlf.records[1].id; }), crlf.records[1], crlf.records[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string changed = rez_property::Apply(c.listing.bytes, c.change);
    EXPECT_EQ(rez_property::Check_Change(c.listing, c.change, true), "");
    EXPECT_FALSE(rez_property::Silent_Reading_Holds(c.listing, c.change, changed, Reading_Of(c.read)));
  }
  // The random listings hold such comments too, older versions and ids no longer listed whose data
  // lies in the file, after lines that end in LF alone and in CR LF.
  int after_lf = 0;
  int after_crlf = 0;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    rez_property::Draws draws(seed);
    const rez_property::Listing listing = rez_property::Make_Listing(draws);
    for (const Written& commented : listing.old_records) {
      if (listing.packed && commented.offset < listing.close) continue;
      if (commented.line_begin < 2 || listing.bytes[commented.line_begin - 1] != '\n') continue;
      ++(listing.bytes[commented.line_begin - 2] == '\r' ? after_crlf : after_lf);
    }
  }
  EXPECT_GT(after_lf, 0);
  EXPECT_GT(after_crlf, 0);
  // What the list does allow: the digits that then stand in place, and the path's own bytes; a
  // comment's record read in its place with its own fields once its '#' is gone, and with a digit
  // written over its id's read in place.
  EXPECT_TRUE(rez_property::Silent_Reading_Holds(
      revivable, hash_out, rez_property::Apply(revivable.bytes, hash_out),
      Reading_Of({revivable.records[0], old, revivable.records[1], live})));
  const rez_property::Change hash_and_digit = {{{Edit::Over, old.line_begin, " A"}}};
  EXPECT_EQ(rez_property::Check_Change(revivable, hash_and_digit, true), "");
  EXPECT_TRUE(rez_property::Silent_Reading_Holds(
      revivable, hash_and_digit, rez_property::Apply(revivable.bytes, hash_and_digit),
      Reading_Of({revivable.records[0], with(old, [](Written& w) { w.id = 0xA2000002; }), revivable.records[1],
                  live})));
  // A piece written over a path's end, the line end and the '#' after it: the line runs on into
  // what is left of the comment, and the offset may be read from there.
  const Written& top = digits_after.records[0];
  const rez_property::Change over_the_end = {{{Edit::Over, top.path_close, "/a/b/c.bin\" "}}};
  EXPECT_EQ(rez_property::Check_Change(digits_after, over_the_end, true), "");
  EXPECT_TRUE(rez_property::Silent_Reading_Holds(
      digits_after, over_the_end, rez_property::Apply(digits_after.bytes, over_the_end),
      Reading_Of({with(top,
                       [](Written& w) {
                         w.parts = {"textures", "a.tga", "a", "b", "c.bin"};
                         w.offset = 0x820E1AB1;
                       }),
                  digits_after.records[1], digits_after.records[2]})));
  const rez_property::Change digit = {{{Edit::Over, first.offset_at, "A"}}};
  const std::string changed = rez_property::Apply(crlf.bytes, digit);
  const Written read = with(first, [&](Written& w) { w.offset = 0xA0000000 | (first.offset & 0x0FFFFFFF); });
  EXPECT_TRUE(rez_property::Silent_Reading_Holds(crlf, digit, changed,
                                                 Reading_Of({read, crlf.records[1], crlf.records[2]})));
  // A digit put in before an own offset: the record reads with the eight digits that then stand
  // first in its own line, pointing into the listing, so the data begins there and every line
  // that runs past it, the untouched one before included, may be missing.
  const Written& middle = crlf.records[1];
  const rez_property::Change digit_in = {{{Edit::Into, middle.offset_at, "0"}}};
  EXPECT_EQ(rez_property::Check_Change(crlf, digit_in, true), "");
  EXPECT_TRUE(rez_property::Silent_Reading_Holds(
      crlf, digit_in, rez_property::Apply(crlf.bytes, digit_in),
      Reading_Of({with(middle, [&](Written& w) { w.offset = middle.offset >> 4; })})));
  const rez_property::Change path = {{{Edit::Over, others.records[0].path_open + 1, "x"}}};
  const Written renamed = with(others.records[0], [](Written& w) { w.parts = {"xextures", "a.tga"}; });
  EXPECT_TRUE(rez_property::Silent_Reading_Holds(others, path, rez_property::Apply(others.bytes, path),
                                                 Reading_Of({renamed, others.records[1], others.records[2]})));
}

// A source comes back to a place it passed, within the bytes it holds or by seeking its file,
// with the place's line; a file read in pieces and a block of memory alike.
TEST(RezByteSource, ComesBackToAPlace) {
  std::string text;
  for (int i = 0; text.size() < 40000; ++i) text += "line " + std::to_string(i) + "\n";
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  struct Trip {
    size_t mark;
    size_t read_to;  // read on to here before coming back
  };
  // Back within the same piece, back across a piece's end, back over several pieces, and back to
  // the place just reached.
  const Trip trips[] = {{100, 5000}, {16380, 16390}, {50, 39000}, {30000, 30000}};
  for (bool from_file : {false, true}) {
    for (const Trip& trip : trips) {
      SCOPED_TRACE(std::string(from_file ? "file " : "memory ") + std::to_string(trip.mark) + " to " +
                   std::to_string(trip.read_to));
      ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
      RezByteSource memory(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      RezByteSource in_file(file);
      RezByteSource& source = from_file ? in_file : memory;
      while (source.Offset() < trip.mark) source.Next();
      const RezByteSource::Place place = source.Here();
      while (source.Offset() < trip.read_to) source.Next();
      ASSERT_TRUE(source.Return_To(place));
      EXPECT_EQ(source.Offset(), trip.mark);
      EXPECT_EQ(source.Line(), 1 + static_cast<uint64_t>(std::count(text.begin(), text.begin() + trip.mark, '\n')));
      std::string again;
      for (int i = 0; i < 40; ++i) again.push_back(static_cast<char>(source.Next()));
      EXPECT_EQ(again, text.substr(trip.mark, 40));
    }
  }
  std::fclose(file);
}

TEST(RezTextMap, EmptyInputGivesNoRecords) {
  EXPECT_TRUE(Parse("").records.empty());
  EXPECT_TRUE(Parse("# only a comment\r\n").records.empty());
  EXPECT_TRUE(Parse("").complete);
  EXPECT_TRUE(Parse("# only a comment\r\n").complete);
}

TEST(RezTextMap, PackedListingCarriesSizesAndStopsAtTheTerminator) {
  std::vector<writers::PackRecord> records(2);
  records[0].id = 0x22000010;
  records[0].type = 3;
  records[0].name = "sounds/a.wav";
  records[0].data = {'0', '1', '2', '3'};  // data that looks like hex digits must not parse
  records[1].id = 0x22000011;
  records[1].type = 2;
  records[1].name = "b";
  records[1].data.assign(100, 'A');
  records[1].compress = true;
  std::vector<writers::OutFile> files;
  ASSERT_TRUE(writers::BuildPackedSet(0, records, files));
  ASSERT_EQ(files.size(), 1u);
  const std::vector<uint8_t>& bytes = files[0].bytes;
  RezByteSource source(bytes.data(), bytes.size());
  RezTextMap map;
  Parse_Rez_Text_Map(source, true, map, [](const Parts& parts) { return parts == Parts{"packed_rezmap_0.pck"}; });
  ASSERT_EQ(map.records.size(), 2u);
  EXPECT_TRUE(map.complete) << map.damage;
  EXPECT_EQ(map.records[0].size, 4u);
  EXPECT_EQ(std::string(bytes.begin() + map.records[0].offset, bytes.begin() + map.records[0].offset + 4), "0123");
  EXPECT_EQ(map.records[1].flags & kRezFlagCompressed, kRezFlagCompressed);
  EXPECT_EQ(map.records[1].offset, map.records[0].offset + 4);
  EXPECT_EQ(map.records[1].offset + map.records[1].size, bytes.size());
  EXPECT_EQ(Path_Of(map, map.records[0]), (Parts{"packed_rezmap_0.pck"}));
}

TEST(RezTextMap, RecordWithAnOverlongPathIsLeftOutWithADiagnostic) {
  const std::string long_part(64, 'x');
  RezTextMap map = Parse(
      "22000001 00020000 \"a\" \"" + long_part + "/a\" 00000000\r\n"
      "22000002 00020000 \"b\" \"1/2/3/4/5/6/7/8/9/10/11\" 00000000\r\n"
      "22000003 00020000 \"c\" \"ok/c\" 00000000\r\n");
  ASSERT_EQ(map.records.size(), 1u);
  EXPECT_EQ(map.records[0].id, 0x22000003u);
  ASSERT_EQ(map.left_out.size(), 2u);
  EXPECT_EQ(map.left_out[0].id, 0x22000001u);
  EXPECT_NE(map.left_out[0].words.find("22000001"), std::string::npos);
  EXPECT_EQ(map.left_out[1].id, 0x22000002u);
  // The rejected paths add no component texts.
  EXPECT_EQ(map.components, (Parts{"ok", "c"}));
}

TEST(RezTextMap, RecordsTheManagerCannotServeAreLeftOut) {
  RezTextMap map = Parse(
      "22000001 00050000 \"type 5\" \"a\" 00000000\r\n"
      "22000002 02020000 \"size reader\" \"b\" 00000000\r\n"
      "22000003 01040000 \"fine\" \"c\" 00000000\r\n");
  ASSERT_EQ(map.records.size(), 1u);
  EXPECT_EQ(map.records[0].id, 0x22000003u);
  ASSERT_EQ(map.left_out.size(), 2u);
  EXPECT_EQ(map.left_out[0].id, 0x22000001u);
  EXPECT_EQ(map.left_out[1].id, 0x22000002u);
}

TEST(RezTextMap, PathSplitting) {
  struct Case {
    std::string path;
    bool fits;
    Parts parts;
  };
  const std::string max_part(63, 'm');
  const Case cases[] = {
      {"./textures/a.tga", true, {"textures", "a.tga"}},
      {"x/y", true, {"x", "y"}},
      {"/lead/slash", true, {"lead", "slash"}},
      {"\\lead\\back", true, {"lead", "back"}},
      {".\\dot\\back", true, {"dot", "back"}},
      {"a//b/", true, {"a", "b"}},
      {"", true, {}},
      {"Case/case", true, {"Case", "case"}},
      {max_part, true, {max_part}},
      {max_part + "m", false, {}},
      {"1/2/3/4/5/6/7/8/9/10", true, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"1/2/3/4/5/6/7/8/9/10/11", false, {}},
  };
  for (const Case& c : cases) {
    Parts parts;
    EXPECT_EQ(Split_Rez_Path(c.path, parts), c.fits) << c.path;
    EXPECT_EQ(parts, c.parts) << c.path;
  }
}

}  // namespace
