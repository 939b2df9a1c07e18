// B-tree index benchmarks: inserting 100,000 keys of the system's 16-byte
// shape in ascending and in random order, walking a whole index with
// FindFirst/FindNext (fresh-node and node forms) and random Finds.
//
//   build-btree/bench/btree_bench --benchmark_counters_tabular=true
//
// Figures are per operation (per key inserted, visited or found).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "btree/gxbtree.h"

namespace {

// The shape of the system's record keys: an 8-byte name, the object address
// and the class id, compared by name.
class BenchKey : public DatabaseKeyB {
 public:
  // The base is constructed before name and gets only its address, so the bytes are zeroed here,
  // in the body.
  BenchKey() : DatabaseKeyB(name), object_address(0), class_id(0) {
    memset(name, 0, sizeof(name));
  }
  // Zero padding makes the byte order of memcmp the numeric order: 42 becomes "0000042" and sorts
  // before "0000100". This holds from 0 to 9999999; a longer number would keep only its first
  // seven digits.
  void Set(int number) {
    char digits[16];
    snprintf(digits, sizeof(digits), "%07d", number);
    memcpy(name, digits, 7);
    name[7] = 0;
    object_address = number;
  }
  // 8 bytes of name and 4 each for object_address and class_id; what the base class adds to the
  // object is not counted.
  size_t KeySize() const override { return 16; }
  // Only name takes part in both comparisons, so keys that differ just in object_address are
  // equal. The cast requires the other key to be a BenchKey too.
  int operator==(const DatabaseKeyB& key) const override {
    return memcmp(name, static_cast<const BenchKey&>(key).name, 8) == 0;
  }
  int operator>(const DatabaseKeyB& key) const override {
    return memcmp(name, static_cast<const BenchKey&>(key).name, 8) > 0;
  }
  char name[8];
  gxINT32 object_address;
  gxINT32 class_id;
};

const int kInsertKeys = 100000;
// The number of codes the browser walks at start-up and on every search.
const int kBrowserKeys = 15761;

// The first call makes the directory and later calls reuse it, so all files of one process lie
// together. mkdtemp writes the final name into its argument, hence the local array instead of a
// literal.
std::string ScratchFile(const char* name) {
  static std::string dir;
  if (dir.empty()) {
    char templ[] = "/tmp/ordovis-bench-XXXXXX";
    dir = mkdtemp(templ);
  }
  return dir + "/" + name;
}

// Gives 0 to count - 1, each once. The generator starts from the same seed at every call, so a
// given count is shuffled alike in every run and figures stay comparable.
std::vector<int> Numbers(int count, bool shuffled) {
  std::vector<int> numbers(count);
  std::iota(numbers.begin(), numbers.end(), 0);
  if (shuffled) std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
  return numbers;
}

// A refused insert ends the process, so no figure is reported for a tree that lacks keys.
void Fill(gxBtree& tree, const std::vector<int>& numbers) {
  BenchKey key, compare;
  for (int n : numbers) {
    key.Set(n);
    if (!tree.Insert(key, compare, 0)) abort();
  }
}

// An index of count keys, built once per process and per size.
std::string IndexOf(int count) {
  // The count is part of the name, so both sizes can exist side by side, and a file already
  // present means that the index was built.
  std::string path = ScratchFile(("walk" + std::to_string(count)).c_str());
  if (access(path.c_str(), F_OK) != 0) {
    BenchKey proto;
    gxBtree tree(proto, 29);
    if (tree.Create(path.c_str()) != gxErrNone) abort();
    Fill(tree, Numbers(count, true));
  }
  return path;
}

void Insert(benchmark::State& state, bool shuffled) {
  std::vector<int> numbers = Numbers(kInsertKeys, shuffled);
  std::string path = ScratchFile("insert.ndx");
  // The numbers are prepared before the loop; creating the file, inserting and closing are all
  // timed.
  for (auto _ : state) {
    BenchKey proto;
    gxBtree tree(proto, 29);
    if (tree.Create(path.c_str()) != gxErrNone) abort();
    Fill(tree, numbers);
    tree.Close();
  }
  state.SetItemsProcessed(state.iterations() * kInsertKeys);
}

void BM_InsertAscending(benchmark::State& state) { Insert(state, false); }
void BM_InsertRandom(benchmark::State& state) { Insert(state, true); }

void BM_WalkFreshNode(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  BenchKey proto;
  gxBtree tree(proto, 29);
  // IndexOf may have to build the file first; out here that does not count towards the walk.
  if (tree.Open(IndexOf(count).c_str()) != gxErrNone) abort();
  for (auto _ : state) {
    BenchKey key, compare;
    int visited = 0;
    for (int ok = tree.FindFirst(key, 0); ok;
         ok = tree.FindNext(key, compare, 0)) {
      ++visited;
    }
    // A walk that ends early or visits a key twice would give a false time per key.
    if (visited != count) abort();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_WalkKeptNode(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  BenchKey proto;
  gxBtree tree(proto, 29);
  if (tree.Open(IndexOf(count).c_str()) != gxErrNone) abort();
  // Made once with the tree's key size and order, then handed to FindFirst and FindNext alike, so
  // that a step can go on from the node read last.
  BtreeNode node(proto.SizeOfDatabaseKey(), 29);
  for (auto _ : state) {
    BenchKey key, compare;
    int visited = 0;
    for (int ok = tree.FindFirst(key, node, 0); ok;
         ok = tree.FindNext(key, compare, node, 0)) {
      ++visited;
    }
    if (visited != count) abort();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_RandomFind(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  BenchKey proto;
  gxBtree tree(proto, 29);
  if (tree.Open(IndexOf(count).c_str()) != gxErrNone) abort();
  std::vector<int> probes = Numbers(count, true);
  size_t next = 0;
  BenchKey key, compare;
  for (auto _ : state) {
    // The index wraps, so after the last probe the first follows again. Probes come from the same
    // range as the keys, so each must be found.
    key.Set(probes[next++ % probes.size()]);
    if (!tree.Find(key, compare, 0)) abort();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_InsertAscending)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InsertRandom)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// Each Arg is one run and reaches the function as state.range(0).
BENCHMARK(BM_WalkFreshNode)->Arg(kBrowserKeys)->Arg(kInsertKeys)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkKeptNode)->Arg(kBrowserKeys)->Arg(kInsertKeys)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomFind)->Arg(kInsertKeys);

}  // namespace

BENCHMARK_MAIN();
