#include "pipeline/glow_stamps.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "pipeline/render_threads.h"

[[gnu::tls_model("initial-exec")]] thread_local constinit GlowStampList* keptGlowStamps = nullptr;

namespace {

// Bands per thread, taken in turn, over the rows the stamps reach.
constexpr uint32_t kBandsPerThread = 4;

// Each of `count` distances keeps the larger of itself and the mask's value, sixteen at a time
// (which the compiler turns into one vector step) and then one by one.
void keepLarger(uint8_t* __restrict dist, const uint8_t* __restrict mask, int32_t count) {
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    for (int32_t k = 0; k < 16; ++k) dist[i + k] = std::max(dist[i + k], mask[i + k]);
  }
  for (; i < count; ++i) dist[i] = std::max(dist[i], mask[i]);
}

// The first byte of `count` that is not 0 (count when none), and the last (-1 when none), eight
// bytes a step: the lowest address is the lowest byte of a word here.
static_assert(std::endian::native == std::endian::little);

int32_t firstNonZero(const uint8_t* bytes, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    if (word != 0) return i + std::countr_zero(word) / 8;
  }
  while (i < count && bytes[i] == 0) ++i;
  return i;
}

int32_t lastNonZero(const uint8_t* bytes, int32_t count) {
  int32_t end = count;
  for (; end >= 8; end -= 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + end - 8, sizeof word);
    if (word != 0) return end - 1 - std::countl_zero(word) / 8;
  }
  while (end > 0 && bytes[end - 1] == 0) --end;
  return end - 1;
}

// The spans of an odd-sized mask's rows; none for an even size, whose stamps reach one column
// past a row (into the next), as its whole rows are stamped.
void findSpans(const GlowStampMask& target, std::vector<MaskSpan>& spans) {
  const int32_t size = target.maskSize;
  spans.clear();
  if (size % 2 == 0) return;
  spans.resize(static_cast<size_t>(size));
  for (int32_t row = 0; row < size; ++row) {
    const uint8_t* m = target.mask + ptrdiff_t{row} * size;
    const int32_t first = firstNonZero(m, size);
    spans[static_cast<size_t>(row)] =
        first < size ? MaskSpan{first, lastNonZero(m, size)} : MaskSpan{size, -1};
  }
}

}  // namespace

void stampRows(const GlowStampMask& target, const GlowStamp& stamp, int32_t first, int32_t end,
               const MaskSpan* spans) {
  const int32_t radius = target.maskSize >> 1;
  const int32_t left = stamp.x - radius, top = stamp.y - radius;
  const int32_t last = std::min(stamp.y1, end - 1);
  for (int32_t row = std::max(stamp.y0, first); row <= last; ++row) {
    const int32_t maskRow = row - top;
    int32_t x0 = stamp.x0, x1 = stamp.x1;
    if (spans != nullptr) {
      x0 = std::max(x0, left + spans[maskRow].first);
      x1 = std::min(x1, left + spans[maskRow].last);
    }
    if (x0 > x1) continue;
    keepLarger(target.dist + ptrdiff_t{row} * target.width + x0,
               target.mask + ptrdiff_t{maskRow} * target.maskSize + (x0 - left), x1 - x0 + 1);
  }
}

void GlowStampList::keep(const GlowStampMask& target, const GlowStamp& stamp) {
  const auto end = groups_.begin() + static_cast<ptrdiff_t>(used_);
  auto group =
      std::find_if(groups_.begin(), end, [&](const Group& g) { return g.target == target; });
  if (group == end) {
    if (used_ == groups_.size()) groups_.emplace_back();
    group = groups_.begin() + static_cast<ptrdiff_t>(used_++);
    group->target = target;
    group->stamps.clear();
  }
  group->stamps.push_back(stamp);
  firstRow_ = std::min(firstRow_, stamp.y0);
  lastRow_ = std::max(lastRow_, stamp.y1);
}

void GlowStampList::widen(GlowDistBuffer& buffer, const DirtyRect& rect) {
  auto kept = std::find_if(widened_.begin(), widened_.end(),
                           [&](const Widened& w) { return w.buffer == &buffer; });
  if (kept == widened_.end()) {
    widened_.push_back({&buffer, rect});
    return;
  }
  DirtyRect& r = kept->rect;
  r = {std::min(r.minX, rect.minX), std::max(r.maxX, rect.maxX), std::min(r.minY, rect.minY),
       std::max(r.maxY, rect.maxY)};
}

void GlowStampList::clear() {
  used_ = 0;
  widened_.clear();
  firstRow_ = INT32_MAX;
  lastRow_ = INT32_MIN;
}

void KeptGlowStamps::useBands(uint32_t bands) {
  if (lists_.size() < size_t{bands} + 1) lists_.resize(size_t{bands} + 1);
}

const MaskSpan* KeptGlowStamps::spansOf(const GlowStampMask& target) {
  const auto end = spans_.begin() + static_cast<ptrdiff_t>(spansUsed_);
  auto found = std::find_if(spans_.begin(), end, [&](const Spans& s) {
    return s.mask == target.mask && s.size == target.maskSize;
  });
  if (found == end) {
    if (spansUsed_ == spans_.size()) spans_.emplace_back();
    found = spans_.begin() + static_cast<ptrdiff_t>(spansUsed_++);
    found->mask = target.mask;
    found->size = target.maskSize;
    findSpans(target, found->rows);
  }
  return found->rows.empty() ? nullptr : found->rows.data();
}

void KeptGlowStamps::stampAll() {
  int32_t firstRow = INT32_MAX, lastRow = INT32_MIN;
  for (GlowStampList& list : lists_) {
    for (const GlowStampList::Widened& w : list.widened_) {
      GlowDistBuffer& b = *w.buffer;
      b.MinX = std::min(b.MinX, w.rect.minX), b.MaxX = std::max(b.MaxX, w.rect.maxX);
      b.MinY = std::min(b.MinY, w.rect.minY), b.MaxY = std::max(b.MaxY, w.rect.maxY);
    }
    list.widened_.clear();
    firstRow = std::min(firstRow, list.firstRow_);
    lastRow = std::max(lastRow, list.lastRow_);
  }
  if (firstRow > lastRow) return;
  // The spans of every mask, and of each group the list and group it is, in one table the bands
  // read.
  spansUsed_ = 0;
  std::vector<Stamped>& groups = stamped_;
  groups.clear();
  for (const GlowStampList& list : lists_) {
    for (size_t g = 0; g < list.used_; ++g) {
      groups.push_back({&list.groups_[g], spansOf(list.groups_[g].target)});
    }
  }
  const int64_t rows = int64_t{lastRow} - firstRow + 1;
  BandWorkers& workers = renderWorkers();
  const uint32_t bands =
      workers.threads() < 2
          ? 1
          : static_cast<uint32_t>(std::min<int64_t>(rows, workers.threads() * kBandsPerThread));
  auto band = [&](uint32_t b) {
    const auto first = static_cast<int32_t>(firstRow + rows * b / bands);
    const auto end = static_cast<int32_t>(firstRow + rows * (b + 1) / bands);
    for (const Stamped& s : groups) {
      for (const GlowStamp& stamp : s.group->stamps) {
        if (stamp.y1 >= first && stamp.y0 < end) {
          stampRows(s.group->target, stamp, first, end, s.spans);
        }
      }
    }
  };
  if (bands == 1) {
    band(0);
  } else {
    workers.run(bands, band);
  }
  for (GlowStampList& list : lists_) list.clear();
}
