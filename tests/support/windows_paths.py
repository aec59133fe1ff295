# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""What the Python tests that run the Windows builds under Wine share."""
import os


def windows_path(path):
    """The path by which a program under Wine finds the file at `path`: Wine's drive Z: is /."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")
