// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

namespace platform {

/// Readies the process for whatever its launching program left it, before anything else runs.
/// On POSIX systems each of descriptors 0, 1 and 2 that is closed is opened onto the null device,
/// so that no file opened later (by the tool or a vendor SDK) takes its number and receives the
/// document; and SIGPIPE is ignored, so that a pipe whose reader has gone makes the write fail
/// instead of ending the process, as on Windows. On Windows the error mode gains
/// SEM_FAILCRITICALERRORS and SEM_NOGPFAULTERRORBOX, kept with the mode the process was started
/// with, so that a crash inside a vendor SDK ends the run with its exception code instead of
/// waiting on a dialog that no one may see.
void prepareProcess();

} // namespace platform
