// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

class ParsedOptions;

/// `--list fingerprint|card`: prints {"devices":[...]}.
void listCommand(const ParsedOptions& options);

/// `--capture ID [--wiegand N]`: prints the card number or the fingerprint template.
void captureCommand(const ParsedOptions& options);
