// A readable, stable text form of a parsed effect, for tests, fixtures and checker output.
//
// One line per item, nested items indented by two spaces:
//   parameter <type> <name>[ : <semantic>][ register(<binding>)]  (<class> <base> <rows>x<columns>[ [N]])
//     storage <words>                 shared static const uniform extern volatile, when any
//     annotation <type> <name> = <value>
//     value <value>                   the initial value
//     member <type> <name>[ : <semantic>]   (struct members, nested the same way)
//     sampler_state[<element>]        then its states, one level deeper
//     shader[<element>] <state value>
//   function <type> <name>(<parameters>)[ : <semantic>]
//     | <body line>
//   technique[ <name>]  (<keyword>)
//     annotation ...
//     pass[ <name>]
//       annotation ...
//       state <State>[[<index>]] = <state value>
//
// Values list their components separated by ", ": floats as %.9g with an "f" suffix, ints as
// whole numbers, bools as true/false, strings in double quotes with \" \\ \n escaped.
// State values: constant <value> | name <word> | NULL | compile <profile> <function>(<args>)
// (each argument its value when constant, else {<text>}) | asm {<text>} |
// variable <name>[[<index>]] | expression {<text>}; line breaks in texts are written as \n.
#pragma once

#include <string>

#include "Effect.h"

namespace winsim::fx {

std::string DescribeEffect(const Effect& effect);

std::string DescribeValue(const Value& value);
std::string DescribeStateValue(const StateValue& value);

}  // namespace winsim::fx
