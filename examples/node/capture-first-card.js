#!/usr/bin/env node

// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// Reads one card from the first attached card reader through enrolment-reader.
//
// Usage: capture-first-card.js TOOL [TIMEOUT_SECONDS]
//
// Prints the card number (Wiegand 26) alone on a line and exits 0. When the tool reports a
// failure it prints the tool's message on standard error and exits with the tool's code (1 or
// 2); when no card reader is attached, exits 4; when the tool printed no document (it is
// missing, was killed, or did not answer within TIMEOUT_SECONDS, 30 by default), exits 3.
// The reader's login comes from CARD_READER_USER and CARD_READER_PASSWORD (the tool's defaults
// when unset).
"use strict";
const { spawnSync } = require("child_process");

const NO_DOCUMENT = 3;
const NO_READER = 4;
// The message of a failed card read: no card was presented, or the reader gave up waiting.
const NO_CARD = "Failed to capture card ";

class NoDocument extends Error {}

// Runs the tool once; returns its document and exit code.
function runTool(tool, args, timeoutSeconds, env = process.env) {
  // The tool has no timeout of its own: a capture waits as long as the reader does.
  const run = spawnSync(tool, args, {
    env,
    timeout: timeoutSeconds * 1000,
    encoding: "utf8",
    stdio: ["ignore", "pipe", "inherit"],
  });
  if (run.error && run.error.code === "ETIMEDOUT") {
    throw new NoDocument(`${tool} did not answer within ${timeoutSeconds} s and was stopped`);
  }
  if (run.error) {
    throw new NoDocument(`cannot start ${tool}: ${run.error.message}`);
  }
  try {
    return { document: JSON.parse(run.stdout), code: run.status };
  } catch (error) {
    // A vendor library that cannot be loaded stops the tool before it prints anything.
    const end = run.signal ? `killed by ${run.signal}` : `exit code ${run.status}`;
    throw new NoDocument(`${tool} printed no document (${end})`);
  }
}

function captureFirstCard(tool, timeoutSeconds) {
  const listing = runTool(tool, ["--list", "card"], timeoutSeconds);
  if ("error_message" in listing.document) {
    console.error(listing.document.error_message);
    return listing.code; // the document's "error_code" is the exit code too
  }
  if (listing.document.devices.length === 0) {
    console.error("no card reader is attached");
    return NO_READER;
  }

  // The login goes to the tool in its environment, for the capture only: never on its command
  // line, which other users of the machine can read.
  const env = {
    ...process.env,
    ENROLMENT_READER_CARD_USER: process.env.CARD_READER_USER ?? "admin",
    ENROLMENT_READER_CARD_PASSWORD: process.env.CARD_READER_PASSWORD ?? "80642",
  };
  const reader = listing.document.devices[0].id;
  const card = runTool(tool, ["--capture", reader, "--wiegand", "26"], timeoutSeconds, env);
  if ("error_message" in card.document) {
    console.error(card.document.error_message);
    if (card.document.error_message.startsWith(NO_CARD)) {
      console.error("no card was read: present a card and try again");
    }
    return card.code;
  }
  console.log(card.document.card_id);
  return 0;
}

function main(args) {
  if (args.length < 1 || args.length > 2) {
    console.error("usage: capture-first-card.js TOOL [TIMEOUT_SECONDS]");
    return NO_DOCUMENT;
  }
  try {
    return captureFirstCard(args[0], args.length === 2 ? Number(args[1]) : 30);
  } catch (problem) {
    if (!(problem instanceof NoDocument)) {
      throw problem;
    }
    console.error(problem.message);
    return NO_DOCUMENT;
  }
}

process.exitCode = main(process.argv.slice(2));
