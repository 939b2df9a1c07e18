/*
 * Checks a database file's blocks from its raw bytes, without calling the engine. The revision
 * letter in byte 23 selects the header sizes and whether statistics are compared. One pass over
 * the heap counts the blocks and collects the free ones; a second follows the free list against
 * that collection, even when the first ended early.
 */
#include "engine_fixture.h"

#include <cstdint>
#include <set>
#include <sstream>

namespace {

struct Layout {
  long header_size;
  long block_header_size;
  bool checksum;
  bool stats;
};

// Small letters count as capitals. A zero or blank letter means the plain layout without checksum,
// and letters without a case of their own share the layout of 'A'.
Layout LayoutFor(unsigned char letter) {
  if (letter == 0 || letter == ' ') return {28, 16, false, false};
  if (letter >= 'a' && letter <= 'z') letter = static_cast<unsigned char>(letter - 'a' + 'A');
  switch (letter) {
    case 'B': return {40, 16, true, false};
    case 'C': return {40, 28, true, false};
    case 'D': return {52, 28, true, true};
    case 'E': return {52, 16, false, true};
    default: return {28, 16, true, false};
  }
}

}  // namespace

std::string CheckHeap(const std::string& path) {
  Bytes f = ReadFileBytes(path);
  std::ostringstream problems;
  if (f.size() < 28) return "file shorter than a header";
  Layout layout = LayoutFor(f[23]);
  std::int32_t free_head = I32At(f, 0);
  std::int64_t eof = I32At(f, 4);
  std::int64_t heap = I32At(f, 8);
  std::int64_t highest = I32At(f, 12);
  if (eof != static_cast<std::int64_t>(f.size())) problems << "end_of_file " << eof << " but size " << f.size() << "; ";
  if (heap < layout.header_size || heap > eof) return problems.str() + "heap_start out of place";

  std::set<std::int64_t> free_blocks;
  std::int64_t total = 0, deleted = 0, removed = 0, last = 0;
  for (std::int64_t p = heap; p < eof;) {
    if (p + 16 > eof) {
      problems << "partial block header at " << p << "; ";
      break;
    }
    std::uint32_t length = U32At(f, static_cast<std::size_t>(p + 4));
    unsigned char status = f[static_cast<std::size_t>(p + 8)];
    if (U32At(f, static_cast<std::size_t>(p)) != 0xFEFE) problems << "no check word at " << p << "; ";
    // The next position comes from this length, so a bad one ends the walk; a length of 0 would
    // keep it on the same block forever.
    if (length < static_cast<std::uint32_t>(layout.block_header_size) || p + length > eof) {
      problems << "bad block length " << length << " at " << p << "; ";
      break;
    }
    total++;
    if (status == 'D') deleted++;
    if (status == 'R') removed++;
    if (status == 'D' || status == 'R') free_blocks.insert(p);
    last = p;
    p += length;
  }
  if (total > 0 && highest < last) problems << "highest_block " << highest << " below last block " << last << "; ";
  if (layout.stats) {
    if (I32At(f, 40) != total) problems << "total_blocks " << I32At(f, 40) << " but " << total << " blocks; ";
    if (I32At(f, 44) != deleted) problems << "deleted_blocks " << I32At(f, 44) << " but " << deleted << "; ";
    if (I32At(f, 48) != removed) problems << "removed_blocks " << I32At(f, 48) << " but " << removed << "; ";
  }
  if (free_head != -1) {
    std::set<std::int64_t> linked;
    for (std::int64_t p = free_head; p != 0;) {
      // The position must be a free block found by the heap pass before its link field is read.
      if (free_blocks.count(p) == 0) {
        problems << "free list links " << p << ", not a free block; ";
        break;
      }
      if (!linked.insert(p).second) {
        problems << "free list loops at " << p << "; ";
        break;
      }
      p = I32At(f, static_cast<std::size_t>(p + 12));
    }
    // Every linked position is a known free block and occurs once, so equal counts mean equal
    // sets. After an earlier finding the collection may be incomplete, and the comparison is left
    // out.
    if (linked.size() != free_blocks.size() && problems.str().empty()) {
      problems << "free list holds " << linked.size() << " of " << free_blocks.size() << " free blocks; ";
    }
  }
  return problems.str();
}
