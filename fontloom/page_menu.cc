#include "page_menu.h"

#include <cstdint>

#include "text_blocks.h"

namespace fontloom {
namespace {

// The bytes about to be sent: a template with a value of up to 200
// characters in it, or a fixed sequence.
struct ComposedSequence {
  std::array<std::uint8_t, kMaxValueLength + 4 + 1> bytes{};
  std::uint16_t count = 0;

  void Append(std::string_view text) {
    for (char c : text) {
      if (count + 1u < bytes.size())
        bytes[count++] = static_cast<std::uint8_t>(c);
    }
    bytes[count] = 0;  // never sent
  }
};

void send_composed(Console& console, Destination& destination,
                   const ComposedSequence& composed) {
  if (destination.send_bytes(composed.bytes.data(), composed.count))
    console.acknowledge();
  else
    console.report_send_error();
}

// substr without its range check: from and count are always in range here.
std::string_view Part(std::string_view text, std::size_t from,
                      std::size_t count) {
  return {text.data() + from, count};
}

const PageItem* FindItem(int key) {
  for (const PageItem& item : kPageItems) {
    if (item.key == key) return &item;
  }
  return nullptr;
}

}  // namespace

bool send_value(Console& console, Destination& destination, LineBuffer& line,
                std::string_view value_template) {
  if (!console.read_line(line)) return false;
  std::string_view value = line.view();
  if (value.size() > kMaxValueLength) value = Part(value, 0, kMaxValueLength);

  ComposedSequence composed;
  std::size_t placeholder = value_template.find("%s");
  composed.Append(Part(value_template, 0, placeholder));
  composed.Append(value);
  composed.Append(Part(value_template, placeholder + 2,
                       value_template.size() - placeholder - 2));
  if (value.empty()) return true;
  send_composed(console, destination, composed);
  return true;
}

void send_fixed(Console& console, Destination& destination,
                std::string_view sequence) {
  ComposedSequence composed;
  composed.Append(sequence);
  console.pause();
  send_composed(console, destination, composed);
}

bool page_parameter_menu(Console& console, Destination& destination,
                         LineBuffer& line) {
  console.show_screen(kMenuPBlock, kPagePromptBlock);
  for (;;) {
    int key = console.read_key();
    if (key == kEndOfInput) return false;
    if (key == 'Q') return true;
    console.clear_status_row();
    const PageItem* item = FindItem(key);
    if (item == nullptr) {
      console.reject();
    } else {
      if (item->kind != ItemKind::kDestination) console.show_block(item->block);
      switch (item->kind) {
        case ItemKind::kValue:
          send_value(console, destination, line, item->sequence);
          break;
        case ItemKind::kFixed:
          send_fixed(console, destination, item->sequence);
          break;
        case ItemKind::kDestination:
          destination.choose_destination(line);
          break;
      }
    }
    if (console.ended()) return false;
    console.clear_status_row();
  }
}

}  // namespace fontloom
