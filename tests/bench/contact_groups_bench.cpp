// What one change of the contact list costs with its groups: 1000 contacts in 20 groups, a
// contact coming online or going (its row placed again, then every line laid out anew), a
// group folded, and the whole list built at sign-on. For figures, build with optimisation:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2
//   cmake --build build/bench --target contact_groups_bench && build/bench/tests/bench/contact_groups_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "protocol/contact_groups.h"
#include "util/unicode.h"

namespace {

constexpr int kContacts = 1000;
constexpr int kGroups = 20;

struct List {
  explicit List(int contacts = kContacts) : rows_(size_t(contacts)) {
    std::mt19937 random(7);
    for (int g = 1; g <= kGroups; ++g) {
      char name[16];
      std::snprintf(name, sizeof name, "Group %d", g);
      char16_t wide[16];
      WidenAscii(name, wide, 16);
      list.AddGroup(uint16_t(g), wide);
    }
    uint16_t order[kGroups];
    for (int g = 0; g < kGroups; ++g) order[g] = uint16_t(kGroups - g);
    list.SetGroupOrder(order, kGroups);
    for (int i = 0; i < contacts; ++i) {
      ContactRow& row = rows_[size_t(i)];
      row = {};
      row.entry.uin = uint32_t(100000 + i);
      const uint16_t group = uint16_t(1 + random() % kGroups);
      row.entry.itemIds[0] = uint8_t(group >> 8);
      row.entry.itemIds[1] = uint8_t(group);
      char text[16];
      std::snprintf(text, sizeof text, "Contact %05u", unsigned(random() % 100000));
      char16_t wide[16];
      WidenAscii(text, wide, 16);
      MakeContactSortKey(wide, random() % 3 ? kImageOffline : kImageOnline, &row.key);
    }
  }
  void Build() {
    rows.Forget();
    for (ContactRow& row : rows_) rows.Insert(&row, rows.Count());
    rows.Settle();
    list.Layout(rows);
  }
  std::vector<ContactRow> rows_;
  ContactRows rows;
  GroupedList list;
};

void BM_PresenceChange(benchmark::State& state) {
  List l;
  l.Build();
  l.list.SetHideOffline(state.range(0) != 0);
  uint32_t next = 0;
  for (auto _ : state) {
    const uint32_t uin = 100000 + (next++ * 389) % kContacts;
    l.rows.ForEachRowOfUin(uin, [&](int index) {
      const int image = l.rows.At(index)->key.image;
      l.rows.SetImage(index, image == kImageOffline ? kImageOnline : kImageOffline);
    });
    l.rows.Settle();
    benchmark::DoNotOptimize(l.list.Layout(l.rows));
  }
}
BENCHMARK(BM_PresenceChange)->Arg(0)->Arg(1)->ArgName("hide_offline")->Unit(benchmark::kMicrosecond);

void BM_FoldGroup(benchmark::State& state) {
  List l;
  l.Build();
  int group = 0;
  for (auto _ : state) {
    l.list.SetFolded(group, !l.list.Group(group).folded);
    group = (group + 7) % kGroups;
    benchmark::DoNotOptimize(l.list.Layout(l.rows));
  }
}
BENCHMARK(BM_FoldGroup)->Unit(benchmark::kMicrosecond);

void BM_Layout(benchmark::State& state) {
  List l;
  l.Build();
  l.list.SetShowGroups(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(l.list.Layout(l.rows));
}
BENCHMARK(BM_Layout)->Arg(1)->Arg(0)->ArgName("groups")->Unit(benchmark::kMicrosecond);

void BM_SignOnBuild(benchmark::State& state) {
  List l;
  for (auto _ : state) l.Build();
}
BENCHMARK(BM_SignOnBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
