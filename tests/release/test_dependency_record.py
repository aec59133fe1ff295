#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The dependency prefix record, read as the release tools do (what scripts/build-deps.sh writes
is checked on a real prefix by tests/scripts/pinned_sources_test.sh)."""
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts", "release"))

from dependency_record import MANIFEST, RecordError, read_record  # noqa: E402


class RecordTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.prefix = self.folder.name
        os.makedirs(os.path.dirname(os.path.join(self.prefix, MANIFEST)))

    def tearDown(self):
        self.folder.cleanup()

    def test_a_record_of_another_format_is_refused(self):
        with open(os.path.join(self.prefix, MANIFEST), "w", encoding="utf-8") as record:
            json.dump({"format": 2, "components": []}, record)
        with self.assertRaises(RecordError):
            read_record(self.prefix)


if __name__ == "__main__":
    unittest.main()
