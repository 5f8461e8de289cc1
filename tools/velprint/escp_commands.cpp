// The Epson ESC/P commands a printer stream may hold, kept as a table of how long each one
// is (Epson's ESC/P reference for 9- and 24-pin printers, and the ESC/P2 "ESC (" family).
#include "tools/velprint/escp_commands.h"

#include <algorithm>
#include <array>

namespace {

using enum EscpShape;

// One row per command: the byte after ESC, how its length is found, the parameter bytes
// of a fixed-length command, and its name.
constexpr std::array escp_commands{
    EscpCommand{'@', fixed, 0, "initialize printer"},
    EscpCommand{'E', fixed, 0, "bold on"},
    EscpCommand{'F', fixed, 0, "bold off"},
    EscpCommand{'G', fixed, 0, "double-strike on"},
    EscpCommand{'H', fixed, 0, "double-strike off"},
    EscpCommand{'4', fixed, 0, "italic on"},
    EscpCommand{'5', fixed, 0, "italic off"},
    EscpCommand{'-', fixed, 1, "underline"},
    EscpCommand{'W', fixed, 1, "double width"},
    EscpCommand{'w', fixed, 1, "double height"},
    EscpCommand{'h', fixed, 1, "enlarged print"},
    EscpCommand{'x', fixed, 1, "letter quality"},
    EscpCommand{'k', fixed, 1, "typeface"},
    EscpCommand{'p', fixed, 1, "proportional spacing"},
    EscpCommand{'!', fixed, 1, "master select"},
    EscpCommand{'q', fixed, 1, "character style"},
    EscpCommand{'r', fixed, 1, "colour"},
    EscpCommand{'a', fixed, 1, "justification"},
    EscpCommand{' ', fixed, 1, "intercharacter space"},
    EscpCommand{'c', fixed, 2, "horizontal motion index"},
    EscpCommand{'X', fixed, 3, "scalable font"},
    EscpCommand{'M', fixed, 0, "12 characters per inch"},
    EscpCommand{'P', fixed, 0, "10 characters per inch"},
    EscpCommand{'g', fixed, 0, "15 characters per inch"},
    EscpCommand{15, fixed, 0, "condensed"},
    EscpCommand{14, fixed, 0, "double width for one line"},
    EscpCommand{'0', fixed, 0, "1/8-inch line spacing"},
    EscpCommand{'1', fixed, 0, "7/72-inch line spacing"},
    EscpCommand{'2', fixed, 0, "1/6-inch line spacing"},
    EscpCommand{'3', fixed, 1, "n/216-inch line spacing"},
    EscpCommand{'A', fixed, 1, "n/72-inch line spacing"},
    EscpCommand{'+', fixed, 1, "n/360-inch line spacing"},
    EscpCommand{'C', page_length, 1, "page length"},
    EscpCommand{'N', fixed, 1, "skip over perforation"},
    EscpCommand{'O', fixed, 0, "cancel skip over perforation"},
    EscpCommand{'l', fixed, 1, "left margin"},
    EscpCommand{'Q', fixed, 1, "right margin"},
    EscpCommand{'J', fixed, 1, "forward paper feed"},
    EscpCommand{'j', fixed, 1, "reverse paper feed"},
    EscpCommand{'t', fixed, 1, "character table"},
    EscpCommand{'R', fixed, 1, "international character set"},
    EscpCommand{'%', fixed, 1, "user-defined character set"},
    EscpCommand{':', fixed, 3, "copy characters to user memory"},
    EscpCommand{'6', fixed, 0, "printable codes 128-159"},
    EscpCommand{'7', fixed, 0, "control codes 128-159"},
    EscpCommand{'I', fixed, 1, "printing of control codes"},
    EscpCommand{'m', fixed, 1, "printing of upper control codes"},
    EscpCommand{'S', fixed, 1, "superscript or subscript"},
    EscpCommand{'T', fixed, 0, "cancel superscript and subscript"},
    EscpCommand{'U', fixed, 1, "unidirectional printing"},
    EscpCommand{'<', fixed, 0, "unidirectional for one line"},
    EscpCommand{'s', fixed, 1, "half speed"},
    EscpCommand{'8', fixed, 0, "paper-out detector off"},
    EscpCommand{'9', fixed, 0, "paper-out detector on"},
    EscpCommand{25, fixed, 1, "sheet feeder"},
    EscpCommand{'i', fixed, 1, "immediate print"},
    EscpCommand{'$', fixed, 2, "absolute horizontal position"},
    EscpCommand{'\\', fixed, 2, "relative horizontal position"},
    EscpCommand{'e', fixed, 2, "fixed tab increment"},
    EscpCommand{'f', fixed, 2, "horizontal or vertical skip"},
    EscpCommand{'/', fixed, 1, "vertical tab channel"},
    EscpCommand{'?', fixed, 2, "reassign bit-image mode"},
    EscpCommand{'D', nul_list, 0, "horizontal tab stops"},
    EscpCommand{'B', nul_list, 0, "vertical tab stops"},
    EscpCommand{'b', nul_list, 1, "vertical tab stops in a channel"},
    EscpCommand{'K', counted_dots, 2, "single-density graphics"},
    EscpCommand{'L', counted_dots, 2, "double-density graphics"},
    EscpCommand{'Y', counted_dots, 2, "high-speed double-density graphics"},
    EscpCommand{'Z', counted_dots, 2, "quadruple-density graphics"},
    EscpCommand{'*', bit_image, 3, "bit image"},
    EscpCommand{'^', nine_pin_dots, 3, "9-pin graphics"},
    EscpCommand{'(', extended, 3, "extended command"},
};

// Tab stop lists hold at most 32 values before their NUL.
constexpr std::size_t max_tab_stops = 32;

// Bytes per dot column of the bit-image modes of ESC *: 8-dot modes 0 to 7, 24-dot modes 32
// to 40, 48-dot modes 71 to 73. An unlisted mode is taken as 8 dots.
std::size_t bit_image_bytes_per_column(uint8_t mode) {
  // A column holds one bit per dot, so 24 dots take 3 bytes and 48 dots take 6.
  if (mode >= 32 && mode <= 40) return 3;
  if (mode >= 71 && mode <= 73) return 6;
  return 1;
}

// Reads a two-byte count, low byte first: 44 then 1 is 44 + 256 = 300. The caller must have
// checked that `at + 1` lies inside `bytes`, since the indexing does not.
std::size_t count_at(std::string_view bytes, std::size_t at) {
  // The casts to uint8_t matter where char is signed: a byte of 200 would otherwise count as -56.
  return static_cast<uint8_t>(bytes[at]) +
         256 * static_cast<std::size_t>(static_cast<uint8_t>(bytes[at + 1]));
}

// The length is all that is left, so a reader that advances by it lands exactly on the end of the
// stream.
EscpSequence cut_sequence(std::string_view bytes, const EscpCommand* command) {
  return {EscpSequence::Status::cut, bytes.size(), command};
}

// A sequence of `length` bytes, or a cut one when the stream is shorter.
EscpSequence sequence_of(std::string_view bytes, const EscpCommand* command, std::size_t length) {
  // A command that ends with the last byte of the stream is still complete; only a longer one is
  // cut.
  if (length > bytes.size()) return cut_sequence(bytes, command);
  return {EscpSequence::Status::complete, length, command};
}

}  // namespace

// Searches the table from the top, so a code listed twice would find only its first row. The
// result points into the constant table: it stays valid for the whole run and must not be freed.
const EscpCommand* find_escp_command(uint8_t code) {
  auto found = std::find_if(escp_commands.begin(), escp_commands.end(),
                            [code](const EscpCommand& command) { return command.code == code; });
  return found == escp_commands.end() ? nullptr : &*found;
}

// Finds the table row for the byte after ESC, then works out the length from the row's shape.
// Cases that read parameter bytes first make sure the whole header is there; the final comparison
// with the stream's size is left to sequence_of. bytes[0] is taken to be ESC without a check.
EscpSequence measure_escp_sequence(std::string_view bytes) {
  // A lone ESC has no command byte to look up, so it is cut with a null command. A null command
  // alone therefore does not mean unknown; the status tells the two apart.
  if (bytes.size() < 2) return cut_sequence(bytes, nullptr);
  const EscpCommand* command = find_escp_command(static_cast<uint8_t>(bytes[1]));
  // With no table row the number of parameters is not known, so only ESC and its byte are counted.
  if (command == nullptr) return {EscpSequence::Status::unknown, 2, nullptr};
  // The fixed bytes follow ESC and the command byte.
  const std::size_t header = 2 + command->fixed_bytes;
  switch (command->shape) {
    case EscpShape::fixed:
      return sequence_of(bytes, command, header);
    case EscpShape::page_length:
      // The header is 3 bytes here, so this check is what allows bytes[2] to be read.
      if (bytes.size() < header) return cut_sequence(bytes, command);
      // ESC C 66 is 3 bytes long and ESC C 0 11 is 4. If the stream stops right after the 0, the
      // longer length makes it cut.
      return sequence_of(bytes, command, bytes[2] == 0 ? header + 1 : header);
    case EscpShape::nul_list: {
      // The extra 1 leaves room for a NUL after a full list: for ESC D the header is 2 and the
      // search stops before index 35, so a NUL at index 34 is still part of the command.
      const std::size_t end = std::min(bytes.size(), header + max_tab_stops + 1);
      // The search starts after the fixed bytes, so a channel number of 0 in ESC b is not taken
      // for the end of the list. ESC D 8 16 0 has its NUL at index 4 and is 5 bytes long.
      for (std::size_t at = header; at < end; ++at) {
        if (bytes[at] == 0) return {EscpSequence::Status::complete, at + 1, command};
      }
      // A full list of 32 values ends the command without its NUL.
      return sequence_of(bytes, command, header + max_tab_stops);
    }
    case EscpShape::counted_dots:
      if (bytes.size() < header) return cut_sequence(bytes, command);
      // The two count bytes are the header's own parameters, at indexes 2 and 3. ESC K 44 1 is 4 +
      // 300 = 304 bytes long.
      return sequence_of(bytes, command, header + count_at(bytes, 2));
    case EscpShape::bit_image:
      if (bytes.size() < header) return cut_sequence(bytes, command);
      // The mode sits at index 2 and the column count at 3 and 4. ESC * 33 100 0 is 5 + 100 x 3 =
      // 305 bytes long.
      return sequence_of(
          bytes, command,
          header + count_at(bytes, 3) * bit_image_bytes_per_column(static_cast<uint8_t>(bytes[2])));
    case EscpShape::nine_pin_dots:
      if (bytes.size() < header) return cut_sequence(bytes, command);
      // The mode byte at index 2 does not affect the length; ten columns give 5 + 2 x 10 = 25
      // bytes.
      return sequence_of(bytes, command, header + 2 * count_at(bytes, 3));
    case EscpShape::extended:
      if (bytes.size() < header) return cut_sequence(bytes, command);
      // The byte after the parenthesis is not looked up, so every command of this family is
      // measured by its count alone: a count of 3 gives 8 bytes.
      return sequence_of(bytes, command, header + count_at(bytes, 3));
  }
  // Each case above returns, so this is reached only by a shape outside the enumerators.
  return {EscpSequence::Status::unknown, 2, nullptr};
}
