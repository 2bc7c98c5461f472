// Scene and light-effect file images put together by hand from the format's tables, so that
// the tests read files the engine's writer did not make: chunks of words, strings with the
// sizes the format gives them, and raw chunks of any size at all.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace xelk::test {

// A 32-bit field: unsigned, signed, float or 16.16.
struct Word {
  uint32_t bits;
};
inline Word u32(uint32_t value) { return {value}; }
inline Word i32(int32_t value) { return {static_cast<uint32_t>(value)}; }
inline Word f32(float value) { return {std::bit_cast<uint32_t>(value)}; }
inline Word fixed(double value) {
  return {static_cast<uint32_t>(static_cast<int32_t>(value * 65536.0))};
}

class FormatImage {
 public:
  FormatImage& words(const char* id, std::initializer_list<Word> fields) {
    return words(id, std::vector<Word>(fields));
  }
  FormatImage& words(const char* id, const std::vector<Word>& fields) {
    std::vector<uint8_t> data;
    for (Word w : fields) put(data, w.bits);
    return raw(id, data);
  }
  // The string, its NUL and a zero byte when that count is odd.
  FormatImage& string(const char* id, const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    if (data.size() % 2 != 0) data.push_back(0);
    return raw(id, data);
  }
  // A chunk of exactly these bytes; an odd size gets the IFF pad byte after it.
  FormatImage& raw(const char* id, const std::vector<uint8_t>& data, bool pad = true) {
    body_.insert(body_.end(), id, id + 4);
    put(body_, static_cast<uint32_t>(data.size()));
    body_.insert(body_.end(), data.begin(), data.end());
    if (pad && data.size() % 2 != 0) body_.push_back(0);
    return *this;
  }
  // The whole file: "FORM", the size of what follows, "XELK", the chunks.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M'};
    put(file, static_cast<uint32_t>(body_.size() + 4));
    file.insert(file.end(), {'X', 'E', 'L', 'K'});
    file.insert(file.end(), body_.begin(), body_.end());
    return file;
  }

  static void put(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<uint8_t>(value >> shift));
  }

 private:
  std::vector<uint8_t> body_;
};

}  // namespace xelk::test
