// The expression engine's interface: conversion to reverse Polish order,
// symbol substitution, evaluation and the calculator.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "frame/frame.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

// ---- Calculator -----------------------------------------------------------

// The one Value of a fully substituted expression in reverse Polish order.
// Every fault ends the run through `error` with fname and line_nr.
Value rpn_calculate(const RpnList& flat_rpn, ScopeId eval_scope, Name fname, int line_nr);

// ---- Value helpers shared by the calculator and the evaluator --------------

// True for an integer or a double; ends the run for an integer whose
// magnitude is 2^1024 - 2^970 or more.
bool isnumber(const Value& n);
// The number of the longest leading part of a text that reads as a number;
// 0 for anything else.
Value string_to_number(const Value& s);

}  // namespace vorel
