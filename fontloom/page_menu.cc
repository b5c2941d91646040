/*
 * Turns a key of menu P into bytes for the destination. The loop looks the key up in kPageItems
 * and acts by the item's kind; typed values and fixed commands both pass through compose into a
 * bounded buffer, then through one send that shows the outcome. Values and destination names share
 * one line buffer, so each read replaces the last text.
 */
#include "page_menu.h"

#include <cstdint>

namespace fontloom {
namespace {

void send_composed(Console& console, Destination& destination,
                   const ComposedSequence& composed) {
  if (destination.send_bytes(composed.bytes.data(), composed.count))
    console.acknowledge();
  else
    console.report_send_error();
}

// substr without its range check: from and count are always in range here.
std::string_view part(std::string_view text, std::size_t from,
                      std::size_t count) {
  return {text.data() + from, count};
}

}  // namespace

void ComposedSequence::append(std::string_view text) {
  for (char c : text) {
    // One byte stays free for the NUL. The longest fixed part is 5 bytes, so the array holds 206
    // and count stops at 205; anything further is dropped.
    if (count + 1u < bytes.size())
      bytes[count++] = static_cast<std::uint8_t>(c);
  }
  bytes[count] = 0;  // never sent
}

void compose(std::string_view sequence, std::string_view value,
             ComposedSequence& composed) {
  composed.count = 0;
  // For "\x1b&l%sP" and 66 the place is 3, so 3 bytes, the value and the tail from 5 make 6 bytes.
  // The value itself is not searched, so a "%s" typed by the user goes out as it is.
  std::size_t placeholder = sequence.find(kValuePlace);
  if (placeholder == std::string_view::npos) {
    composed.append(sequence);
    return;
  }
  if (value.size() > kMaxValueLength) value = part(value, 0, kMaxValueLength);
  composed.append(part(sequence, 0, placeholder));
  composed.append(value);
  std::size_t after = placeholder + kValuePlace.size();
  composed.append(part(sequence, after, sequence.size() - after));
}

const PageItem* find_page_item(int key) {
  for (const PageItem& item : kPageItems) {
    if (item.key == key) return &item;
  }
  return nullptr;
}

void PageMenu::send_value(std::string_view value_template) {
  if (!console_.read_line(line_)) return;
  if (line_.length == 0) return;
  ComposedSequence composed;
  compose(value_template, line_.view(), composed);
  send_composed(console_, destination_, composed);
}

void PageMenu::send_fixed(std::string_view sequence) {
  ComposedSequence composed;
  compose(sequence, {}, composed);
  console_.pause();
  send_composed(console_, destination_, composed);
}

void PageMenu::choose_destination() {
  console_.show_block(Text::kDestinationPrompt);
  if (!console_.read_line(line_) || line_.length == 0) return;
  // Past the check for an empty or unfinished name, so giving up above leaves the current
  // destination open.
  destination_.close_destination();
  if (destination_.open_destination(line_.view()) > 0) {
    console_.status_report(text_block(Text::kOpened));
    return;
  }
  console_.status_report(text_block(Text::kOpenFailed));
  destination_.open_destination(kDefaultDestination);
}

void PageMenu::page_parameter_menu() {
  console_.show_screen(Text::kMenuPTable, Text::kPageMenuPrompt);
  for (;;) {
    int key = console_.read_key();
    if (key == kEndOfInput || key == 'Q') return;
    console_.clear_status_row();
    const PageItem* item = find_page_item(key);
    if (item == nullptr) {
      console_.reject();
    } else {
      switch (item->kind) {
        case ItemKind::kValue:
          console_.show_block(item->shown);
          send_value(item->sequence);
          break;
        case ItemKind::kFixed:
          console_.show_block(item->shown);
          send_fixed(item->sequence);
          break;
        case ItemKind::kDestination:
          choose_destination();
          break;
      }
    }
    // Input may have ended inside an item; returning here keeps the row from being cleared once
    // more.
    if (console_.ended()) return;
    console_.clear_status_row();
  }
}

}  // namespace fontloom
