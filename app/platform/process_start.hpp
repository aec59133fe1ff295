// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

namespace platform {

/// Readies the process for whatever its launching program left it, before anything else runs.
/// On POSIX systems each of descriptors 0, 1 and 2 that is closed is opened onto the null device,
/// so that no file opened later (by the tool or a vendor SDK) takes its number and receives the
/// document; and SIGPIPE is ignored, so that a pipe whose reader has gone makes the write fail
/// instead of ending the process, as on Windows. Windows needs neither.
void prepareProcess();

} // namespace platform
