// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// A Node.js launching program: starts its arguments as a child and reports how the child ended,
// as Node's `close` event gives it. Prints the child's pid, then (once it has ended) its
// standard output and "code C signal S". Run as `node child_end.js PROGRAM ARGUMENT...`.
'use strict';
const { spawn } = require('child_process');

const child = spawn(process.argv[2], process.argv.slice(3), { stdio: ['ignore', 'pipe', 'inherit'] });
process.stdout.write(`pid ${child.pid}\n`);
const output = [];
child.stdout.on('data', (chunk) => output.push(chunk));
child.on('close', (code, signal) => {
  process.stdout.write(Buffer.concat(output));
  process.stdout.write(`code ${code} signal ${signal}\n`);
});
