#include "common/kept_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace {

// A kept row's bytes: the number of colour runs; for one run its foreground and background
// (it covers the row), for more each run's length, foreground and background; then the
// number of columns up to the last non-blank, one four-bit code for each of those columns
// (two a byte, high half first), and the escaped bytes in order. Codes 0-10 are '0' to ':'
// (the bytes 0x30 to 0x3A), then '.', '-' and the blank; `same_code` is the character of the column
// before (a run of frame lines costs half a byte a column); `escape_code` takes the next escaped
// byte. One code a column keeps the packing free of branches that depend on the row's text, which
// report rows mix too irregularly for a processor to predict.
constexpr uint8_t blank_code = 13;
constexpr uint8_t same_code = 14;
constexpr uint8_t escape_code = 15;
// The longest a row can take: 80 colour runs, 80 codes and 80 escaped bytes.
constexpr std::size_t longest_row_bytes =
    1 + 3 * screen_columns + 1 + screen_columns / 2 + screen_columns;

struct CodeTable {
  std::array<uint8_t, 256> code{};    // a byte's four-bit code, escape_code when it has none
  std::array<uint8_t, 16> byte_of{};  // a code's byte
  constexpr CodeTable() {
    for (auto& c : code) c = escape_code;
    const char coded[] = "0123456789:.- ";
    for (uint8_t i = 0; i <= blank_code; ++i) {
      const auto byte = static_cast<uint8_t>(coded[i]);
      code[byte] = i;
      byte_of[i] = byte;
    }
  }
};
constexpr CodeTable table;

// The bytes of 24 (eight cells, three words) that hold colours, not characters.
constexpr std::array<uint64_t, 3> colour_masks() {
  std::array<uint64_t, 3> masks{};
  for (std::size_t byte = 0; byte < 24; ++byte)
    if (byte % 3 != 0) masks[byte / 8] |= uint64_t{0xFF} << (8 * (byte % 8));
  return masks;
}

// Whether every cell of the row has the first cell's colours: each colour byte equal to the
// one three bytes (a cell) further on.
bool one_colour(const ScreenRow& row) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(row.data());
#if defined(__x86_64__)
  // Sixteen bytes at a time; which of them are colours depends on the offset modulo 3.
  const __m128i masks[3] = {
      _mm_setr_epi8(0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0),
      _mm_setr_epi8(-1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1),
      _mm_setr_epi8(-1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1)};
  __m128i differ = _mm_setzero_si128();
  auto compare = [&](std::size_t offset) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset + 3));
    differ = _mm_or_si128(differ, _mm_and_si128(_mm_xor_si128(here, next), masks[offset % 3]));
  };
  for (std::size_t offset = 0; offset + 19 <= sizeof row; offset += 16) compare(offset);
  compare(sizeof row - 19);  // the last bytes: those up to the end of the row
  return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
#else
  for (std::size_t byte = 0; byte + 3 < sizeof row; ++byte)
    if (byte % 3 != 0 && bytes[byte] != bytes[byte + 3]) return false;
  return true;
#endif
}

// The row's characters, eight cells (24 bytes, three words) at a time in registers: the
// characters are bytes 0, 3, 6, 9, 12, 15, 18 and 21 of the 24.
void read_characters(const std::array<uint64_t, 30>& words,
                     std::array<uint8_t, screen_columns>& chars) {
  for (std::size_t group = 0; group < screen_columns / 8; ++group) {
    const uint64_t w0 = words[3 * group], w1 = words[3 * group + 1], w2 = words[3 * group + 2];
    const uint64_t eight = (w0 & 0xFF) | (w0 >> 24 & 0xFF) << 8 | (w0 >> 48 & 0xFF) << 16 |
                           (w1 >> 8 & 0xFF) << 24 | (w1 >> 32 & 0xFF) << 32 | (w1 >> 56) << 40 |
                           (w2 >> 16 & 0xFF) << 48 | (w2 >> 40 & 0xFF) << 56;
    std::memcpy(chars.data() + 8 * group, &eight, 8);
  }
}

// The characters up to the last non-blank, packed at `out`: their number, a code for each,
// the escaped ones after. Returns the end of the bytes.
uint8_t* pack_characters_portable(const ScreenRow& row, uint8_t* out) {
  std::array<uint64_t, 30> words;
  std::memcpy(words.data(), row.data(), sizeof row);
  std::array<uint8_t, screen_columns> chars;
  read_characters(words, chars);
  std::size_t length = chars.size();
  while (length > 0 && chars[length - 1] == ' ') --length;
  *out++ = static_cast<uint8_t>(length);
  std::array<uint8_t, screen_columns + 1> codes;
  std::array<uint8_t, screen_columns> escaped;
  std::size_t escapes = 0;
  uint8_t previous = ' ';
  for (std::size_t column = 0; column < length; ++column) {
    const uint8_t ch = chars[column];
    const uint8_t coded = table.code[ch];
    const uint8_t code = ch == previous && coded == escape_code ? same_code : coded;
    escaped[escapes] = ch;
    escapes += code == escape_code ? 1 : 0;
    codes[column] = code;
    previous = ch;
  }
  codes[length] = blank_code;
  for (std::size_t i = 0; i < length; i += 2)
    *out++ = static_cast<uint8_t>(codes[i] << 4 | codes[i + 1]);
  std::memcpy(out, escaped.data(), escapes);
  return out + escapes;
}

#if defined(__x86_64__)
// The same with SSSE3, 16 columns (48 bytes of cells) at a time: the characters gathered by
// byte shuffles, their codes computed side by side, two codes packed into a byte.
__attribute__((target("ssse3"))) uint8_t* pack_characters_ssse3(const ScreenRow& row,
                                                                uint8_t* out) {
  const auto* cells = reinterpret_cast<const uint8_t*>(row.data());
  // Characters of 16 cells: 6 from the first 16 bytes, 5 from each of the next two.
  const __m128i from_first =
      _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i from_second =
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
  const __m128i from_third =
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
  alignas(16) std::array<uint8_t, screen_columns> chars;
  alignas(16) std::array<uint8_t, screen_columns / 2 + 8> packed;
  std::array<uint32_t, screen_columns / 16> escape_bits{};
  uint64_t not_blank_low = 0, not_blank_high = 0;
  __m128i previous = _mm_set1_epi8(' ');
  for (std::size_t block = 0; block < screen_columns / 16; ++block) {
    const uint8_t* at = cells + 48 * block;
    const __m128i c = _mm_or_si128(
        _mm_or_si128(
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), from_first),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)),
                             from_second)),
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32)), from_third));
    _mm_store_si128(reinterpret_cast<__m128i*>(chars.data() + 16 * block), c);
    // '0' to ':' are their distance from '0'; '.', '-' and the blank theirs; others escaped,
    // or the same as the column before.
    const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(10)), digit);
    const __m128i is_dot = _mm_cmpeq_epi8(c, _mm_set1_epi8('.'));
    const __m128i is_dash = _mm_cmpeq_epi8(c, _mm_set1_epi8('-'));
    const __m128i is_blank = _mm_cmpeq_epi8(c, _mm_set1_epi8(' '));
    const __m128i coded =
        _mm_or_si128(_mm_or_si128(is_digit, is_dot), _mm_or_si128(is_dash, is_blank));
    const __m128i before = _mm_alignr_epi8(c, previous, 15);
    const __m128i same = _mm_andnot_si128(coded, _mm_cmpeq_epi8(c, before));
    const __m128i escaped = _mm_andnot_si128(_mm_or_si128(coded, same), _mm_set1_epi8(-1));
    __m128i code = _mm_and_si128(is_digit, digit);
    code = _mm_or_si128(code, _mm_and_si128(is_dot, _mm_set1_epi8(11)));
    code = _mm_or_si128(code, _mm_and_si128(is_dash, _mm_set1_epi8(12)));
    code = _mm_or_si128(code, _mm_and_si128(is_blank, _mm_set1_epi8(blank_code)));
    code = _mm_or_si128(code, _mm_and_si128(same, _mm_set1_epi8(same_code)));
    code = _mm_or_si128(code, _mm_and_si128(escaped, _mm_set1_epi8(escape_code)));
    // Even columns to the high half, odd to the low.
    const __m128i pairs = _mm_or_si128(
        _mm_slli_epi16(_mm_and_si128(code, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(code, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(packed.data() + 8 * block),
                     _mm_packus_epi16(pairs, pairs));
    escape_bits[block] = static_cast<uint32_t>(_mm_movemask_epi8(escaped));
    const auto filled =
        static_cast<uint64_t>(static_cast<uint32_t>(~_mm_movemask_epi8(is_blank)) & 0xFFFFu);
    const std::size_t bit = 16 * block;
    if (bit < 64) {
      not_blank_low |= filled << bit;
    } else {
      not_blank_high |= filled << (bit - 64);
    }
    previous = c;
  }
  const std::size_t length =
      not_blank_high != 0  ? 128 - static_cast<std::size_t>(std::countl_zero(not_blank_high))
      : not_blank_low != 0 ? 64 - static_cast<std::size_t>(std::countl_zero(not_blank_low))
                           : 0;
  *out++ = static_cast<uint8_t>(length);
  const std::size_t code_bytes = (length + 1) / 2;
  std::memcpy(out, packed.data(), code_bytes);
  out += code_bytes;
  for (std::size_t block = 0; block < escape_bits.size(); ++block) {
    for (uint32_t bits = escape_bits[block]; bits != 0; bits &= bits - 1) {
      const std::size_t column = 16 * block + static_cast<std::size_t>(std::countr_zero(bits));
      if (column >= length) break;
      *out++ = chars[column];
    }
  }
  return out;
}
#endif

using PackCharacters = uint8_t* (*)(const ScreenRow&, uint8_t*);
PackCharacters chosen_pack_characters() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("ssse3")) return pack_characters_ssse3;
#endif
  return pack_characters_portable;
}
PackCharacters chosen = chosen_pack_characters();
uint8_t* pack_characters(const ScreenRow& row, uint8_t* out) { return chosen(row, out); }

// Packs a row at `out`; returns the end of its bytes.
uint8_t* pack_row(const ScreenRow& row, uint8_t* out) {
  // The colour runs.
  if (one_colour(row)) {
    *out++ = 1;
    *out++ = row[0].foreground;
    *out++ = row[0].background;
  } else {
    uint8_t* run_count = out++;
    std::size_t runs = 0;
    for (std::size_t column = 0; column < row.size();) {
      std::size_t next = column + 1;
      while (next < row.size() && row[next].foreground == row[column].foreground &&
             row[next].background == row[column].background)
        ++next;
      *out++ = static_cast<uint8_t>(next - column);
      *out++ = row[column].foreground;
      *out++ = row[column].background;
      ++runs;
      column = next;
    }
    *run_count = static_cast<uint8_t>(runs);
  }

  return pack_characters(row, out);
}

void unpack_row(const uint8_t* in, ScreenRow& row) {
  const std::size_t runs = *in++;
  if (runs == 1) {
    row.fill(ScreenCell{' ', in[0], in[1]});
    in += 2;
  } else {
    std::size_t column = 0;
    for (std::size_t run = 0; run < runs; ++run, in += 3)
      for (std::size_t i = 0; i < in[0] && column < row.size(); ++i, ++column)
        row[column] = ScreenCell{' ', in[1], in[2]};
  }
  const std::size_t length = *in++;
  const uint8_t* escaped = in + (length + 1) / 2;
  uint8_t previous = ' ';
  for (std::size_t column = 0; column < length && column < row.size(); ++column) {
    const uint8_t pair = in[column / 2];
    const uint8_t code = column % 2 == 0 ? static_cast<uint8_t>(pair >> 4) : (pair & 0x0F);
    if (code == escape_code) {
      previous = *escaped++;
    } else if (code != same_code) {
      previous = table.byte_of[code];
    }
    row[column].ch = previous;
  }
}

std::unique_ptr<KeptRowChunk> fresh_chunk(KeptRows& kept) {
  std::unique_ptr<KeptRowChunk> chunk = std::move(kept.spare);
  // Default-initialised, not value-initialised: the arrays' pages are touched only as rows
  // fill them.
  if (!chunk) chunk.reset(new KeptRowChunk);
  chunk->used_bytes = 0;
  chunk->rows = 0;
  return chunk;
}

}  // namespace

void use_portable_row_packing(bool portable) {
  chosen = portable ? pack_characters_portable : chosen_pack_characters();
}

void keep_row(KeptRows& kept, const ScreenRow& row) {
  kept.unpacked_index = static_cast<std::size_t>(-1);
  if (kept.chunks.empty() || kept.chunks.back()->rows == KeptRowChunk::row_capacity ||
      kept.chunks.back()->used_bytes + longest_row_bytes > KeptRowChunk::byte_capacity)
    kept.chunks.push_back(fresh_chunk(kept));
  KeptRowChunk& chunk = *kept.chunks.back();
  uint8_t* end = pack_row(row, chunk.bytes.data() + chunk.used_bytes);
  chunk.used_bytes = static_cast<std::size_t>(end - chunk.bytes.data());
  chunk.ends[chunk.rows++] = static_cast<uint16_t>(chunk.used_bytes);
  if (kept.count < kept_rows_limit) {
    ++kept.count;
    return;
  }
  // Beyond the limit: the oldest row goes, and with it its chunk once all of its rows are gone.
  if (++kept.dropped == kept.chunks.front()->rows) {
    kept.spare = std::move(kept.chunks.front());
    kept.chunks.pop_front();
    kept.dropped = 0;
  }
}

void clear_kept_rows(KeptRows& kept) {
  kept.unpacked_index = static_cast<std::size_t>(-1);
  if (!kept.chunks.empty() && !kept.spare) kept.spare = std::move(kept.chunks.front());
  kept.chunks.clear();
  kept.dropped = 0;
  kept.count = 0;
}

const ScreenRow& kept_row(const KeptRows& kept, std::size_t index) {
  if (index == kept.unpacked_index) return kept.unpacked;
  std::size_t position = index + kept.dropped;
  for (const auto& chunk : kept.chunks) {
    if (position < chunk->rows) {
      const std::size_t begin = position == 0 ? 0 : chunk->ends[position - 1];
      unpack_row(chunk->bytes.data() + begin, kept.unpacked);
      kept.unpacked_index = index;
      return kept.unpacked;
    }
    position -= chunk->rows;
  }
  kept.unpacked.fill(ScreenCell{});
  return kept.unpacked;
}
