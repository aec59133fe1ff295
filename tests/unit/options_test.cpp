// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/options.hpp"
#include "app/parser_error_text.hpp"
#include "tests/support/argument_vector.hpp"
#include "tests/support/failure_message.hpp"

#include <boost/any.hpp>
#include <boost/program_options/errors.hpp>
#include <gtest/gtest.h>

namespace {

// Checks how command lines become option values: the table's rows, the accepted spellings, the
// typed getters and the parser's errors. Tests pass their words to one helper, which builds an
// argument vector, parses it against a fresh option table and returns the result by value. That
// vector dies when the helper returns, so ParsedOptions must own whatever its getters read later.
// No state is shared between tests.
ParsedOptions parse(std::vector<std::string> words) {
  ArgumentVector commandLine = toolCommandLine(std::move(words));
  return ParsedOptions(commandLine.count(), commandLine.data(), optionTable());
}

} // namespace

TEST(Options, TableHoldsTheFourRowsInOrder) {
  const std::vector<OptionSpec> table = optionTable();
  // A fatal check, because the indexing below would run past the end of a shorter table.
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].longName, "list");
  EXPECT_EQ(table[1].longName, "capture");
  EXPECT_EQ(table[2].longName, "libdirs");
  EXPECT_EQ(table[3].longName, "wiegand");
  EXPECT_EQ(wiegandOption.type, OptionType::Int);
  EXPECT_EQ(wiegandOption.shortName, "w");
}

TEST(Options, ValuesAreTakenInEveryWrittenForm) {
  // The abbreviation --lis works because only "list" starts with it. Unknown options and stray
  // words are skipped without disturbing the value of --list.
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"--list", "card"},
                                             {"--list=card"},
                                             {"-l", "card"},
                                             {"-lcard"},
                                             {"--lis", "card"},
                                             {"--unknown", "word", "--list", "card"},
                                             {"stray", "-x", "--list", "card", "more"}}) {
    const ParsedOptions options = parse(words);
    // Checked first, since getString throws when the option is absent and the spelling at fault
    // would not be reported.
    ASSERT_TRUE(options.has(listOption)) << words.front();
    EXPECT_EQ(options.getString(listOption), "card") << words.front();
    EXPECT_FALSE(options.has(captureOption));
  }
}

TEST(Options, WiegandIsAnIntegerWithTheCallersDefault) {
  // The second argument counts only when the option is absent: 26 and -1 win over 34, and an empty
  // command line gives 34.
  EXPECT_EQ(parse({"-w", "26"}).getInt(wiegandOption, 34), 26);
  EXPECT_EQ(parse({"--wiegand=-1"}).getInt(wiegandOption, 34), -1);
  EXPECT_EQ(parse({}).getInt(wiegandOption, 34), 34);
}

TEST(Options, SyntaxFaultsAreParserErrors) {
  // Here --li fits both "list" and "libdirs", so it is ambiguous. Repeating an option fails even
  // with the same value or through its short form, and 99999999999 exceeds a 32-bit int.
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"--list"},
                                             {"--capture"},
                                             {"--li", "card"},
                                             {"--list", "card", "--list", "fingerprint"},
                                             {"-l", "card", "--list", "card"},
                                             {"--wiegand", "abc"},
                                             {"--wiegand", "99999999999"},
                                             {"-w", "26x"}}) {
    EXPECT_THROW(parse(words), boost::program_options::error) << words.front();
  }
}

TEST(Options, MissingTextFailsButMissingIntegerDoesNot) {
  const ParsedOptions options = parse({});
  EXPECT_FALSE(options.has(libdirsOption));
  EXPECT_EQ(failureMessage([&] { options.getString(libdirsOption); }), "no option libdirs found");
  EXPECT_THROW(options.getText(captureOption), std::runtime_error);
}

TEST(Options, TextIsDecodedFromUtf8UpToTheFirstNul) {
  // The literal is split before the "e" because a hex escape takes every hex digit after it, so
  // \x9Fe would be read as one number.
  const ParsedOptions options = parse({"--libdirs", "C:/Gr\xC3\xBC\xC3\x9F"
                                                    "e"});
  EXPECT_EQ(options.getText(libdirsOption), u"C:/Grüße");
}

TEST(Options, AskingARowForTheOtherTypeIsABadCast) {
  const ParsedOptions options = parse({"-w", "26", "-l", "card"});
  EXPECT_THROW(options.getString(wiegandOption), boost::bad_any_cast);
  EXPECT_THROW(options.getInt(listOption, 0), boost::bad_any_cast);
}

TEST(Options, ParserMessagesAreThoseOfTheParserWithEachPlaceholderFilledOnce) {
  const std::vector<std::vector<std::string>> faults = {
      {"--capture"}, {"-l", "a", "--list", "b"}, {"--li", "card"}, {"-w", "x"}, {"--wiegand=1", "-w2"},
      {"-c"},        {"--cap=1", "--ca", "2"},   {"--l", "x"},     {"-l"},      {"--wiegand", "%canonical_option%"}};
  for (const std::vector<std::string>& words : faults) {
    try {
      parse(words);
      // Without this, words that parsed successfully would pass unnoticed.
      ADD_FAILURE() << words[0] << " parsed";
    } catch (const boost::program_options::error& error) {
      EXPECT_EQ(parserErrorText(error), std::string(error.what())) << words[0];
    }
  }
  try {
    // The value itself looks like placeholders. It must appear as typed, so text already filled in
    // is not searched again.
    parse({"-w", "%value%%value%"});
    ADD_FAILURE() << "parsed";
  } catch (const boost::program_options::error& error) {
    EXPECT_EQ(parserErrorText(error), "the argument ('%value%%value%') for option '--wiegand' is invalid");
  }
}
