/*
 * Checks how PCL bytes become font facts and then one readable line of text. The selections of
 * menus A and B go through describe_font and are compared with written-out lines, so a change to
 * either menu's table has to be matched here. The other tests bring sequences of their own, first
 * to read_font_facts alone, then to describe_font, to cover reordered, partial, empty and overlong
 * input.
 */
#include "font_description.h"

#include <gtest/gtest.h>

#include <string>

#include "font_menus.h"

namespace fontloom {
namespace {

TEST(FontDescriptionTest, EverySelectionIsDescribedFromItsBytes) {
  // As the menus' own tables read them (blocks 4 and 6).
  const std::string menu_a[] = {
      "portrait Courier 10 cpi 12 pt upright bold, Roman-8",
      "portrait Courier 10 cpi 12 pt italic light, Roman-8",
      "landscape Line Printer 16.66 cpi 8.5 pt upright light, Roman-8",
      "portrait Courier 10 cpi 12 pt upright medium, Roman-8",
      "landscape Courier 10 cpi 12 pt upright medium, Roman-8",
  };
  const std::string menu_b[] = {
      "portrait Helvetica proportional 14.4 pt upright bold, USASCII",
      "portrait Times Roman proportional 10 pt upright medium, USASCII",
      "portrait Times Roman proportional 10 pt upright bold, USASCII",
      "portrait Times Roman proportional 10 pt italic medium, USASCII",
      "portrait Times Roman proportional 8.0 pt upright light, USASCII",
  };
  // The selection's place picks its expected line, so both lists keep the same order, and the
  // array needs at least as many lines as the menu has selections.
  for (std::size_t i = 0; i < kMenuASelections.size(); ++i) {
    font_description text;
    describe_font(kMenuASelections[i].sequence, text);
    EXPECT_EQ(text.view(), menu_a[i]) << kMenuASelections[i].key;
  }
  for (std::size_t i = 0; i < kMenuBSelections.size(); ++i) {
    font_description text;
    describe_font(kMenuBSelections[i].sequence, text);
    EXPECT_EQ(text.view(), menu_b[i]) << kMenuBSelections[i].key;
  }
}

TEST(FontDescriptionTest, FactsAreTheValuesOfTheirCommands) {
  // The facts are views into the bytes passed in; a string literal lasts for the whole program, so
  // they stay valid after the call.
  font_facts facts =
      read_font_facts("\x1b&l1O\x1b(8U\x1b(s0p16.66h8.5v0s-1b0T");
  EXPECT_EQ(facts.orientation, "1");
  EXPECT_EQ(facts.symbol_set, "8U");
  EXPECT_EQ(facts.spacing, "0");
  EXPECT_EQ(facts.pitch, "16.66");
  EXPECT_EQ(facts.height, "8.5");
  EXPECT_EQ(facts.style, "0");
  EXPECT_EQ(facts.weight, "-1");
  EXPECT_EQ(facts.typeface, "0");
}

TEST(FontDescriptionTest,
     WhatHasNoNameIsGivenByItsNumberAndWhatIsMissingLeftOut) {
  struct Case {
    std::string sequence, described;
  } cases[] = {
      {"\x1b&l2O\x1b(10U\x1b(s0p12h10v4s3b6T",
       "orientation 2 typeface 6 12 cpi 10 pt style 4 bold, symbol set 10U"},
      // In other orders, other commands between, the font command in
      // capitals throughout (each parameter a command of its own).
      {"\x1b(s3T\x1b&a5L\x1b(s1P\x1b(s12V\x1b&l0O",
       "portrait Courier proportional 12 pt"},
      {"\x1b(0U", "USASCII"},
      {"", ""},
      {"text, no command", ""},
      // Cut short: what is whole is read.
      {"\x1b&l1O\x1b(s0p10", "landscape"},
      {"\x1b", ""},
  };
  for (const Case& c : cases) {
    font_description text;
    describe_font(c.sequence, text);
    EXPECT_EQ(text.view(), c.described) << c.described;
  }
  // Never beyond its room.
  std::string long_value = "\x1b(s" + std::string(300, '7') + "T";
  font_description text;
  describe_font(long_value, text);
  // With no other fact before it, "typeface " takes 9 characters, and 119 of the 300 sevens fill
  // the rest of the 128.
  EXPECT_EQ(text.view().size(), font_description::kCapacity);
}

}  // namespace
}  // namespace fontloom
