#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Unit tests of the output contract's own files and checks: the schema refuses what the tool
never prints, the catalogue parses and matches by exit code, and the source scan sees how
messages are built."""
import base64
import json
import os
import tempfile
import unittest

from check_catalogue import messages_in, uncatalogued
from check_documents import faults_of
from contract import ContractError, command_line_faults, load_catalogue, load_schema, parse_catalogue, schema_faults

TEMPLATE = base64.b64encode(bytes((i * 7 + 3) & 0xFF for i in range(512))).decode()
CARD = {"description": "Desk reader", "id": "1-A1B2C3", "type": "card", "vendor": "ACME"}
MODULE = {"description": "ABC", "id": "0-0", "type": "fingerprint", "vendor": "HIKVISION"}

VALID = [
    {"devices": []},
    {"devices": [CARD, dict(CARD, id="1-", description="", vendor="")]},
    {"devices": [dict(CARD, id="1-" + "S" * 48, description="d" * 32, vendor="v" * 32)]},
    {"devices": [MODULE]},
    {"devices": [dict(MODULE, description="")]},
    {"card_id": "0012345678"},
    {"card_id": "18824910"},
    {"fingerprint": TEMPLATE, "quality": 80},
    {"fingerprint": TEMPLATE, "quality": 0},
    {"fingerprint": TEMPLATE, "quality": 255},
    {"error_code": 1, "error_message": "the required argument for option '--capture' is missing"},
    {"error_code": 2, "error_message": ""},
]

INVALID = {
    "an empty object": {},
    "an array": [],
    "a key too many in a result": {"card_id": "0012345678", "reader": "1-A"},
    "a key too many in the error object": {"error_code": 2, "error_message": "x", "detail": "y"},
    "the list without devices": {"devices": None},
    "a device of a third type": {"devices": [dict(CARD, type="camera")]},
    "a device without vendor": {"devices": [{k: v for k, v in CARD.items() if k != "vendor"}]},
    "a device key too many": {"devices": [dict(CARD, serial="A1B2C3")]},
    "a card reader id without 1-": {"devices": [dict(CARD, id="A1B2C3")]},
    "a card reader serial of 49": {"devices": [dict(CARD, id="1-" + "S" * 49)]},
    "a card reader description of 33": {"devices": [dict(CARD, description="d" * 33)]},
    "a module id other than 0-0": {"devices": [dict(MODULE, id="0-1")]},
    "a module of another vendor": {"devices": [dict(MODULE, vendor="ACME")]},
    "two modules": {"devices": [MODULE, MODULE]},
    "a module beside a card reader": {"devices": [CARD, MODULE]},
    "a card number of 9 digits": {"card_id": "001234567"},
    "a card number of 11 digits": {"card_id": "00123456789"},
    "a card number of 7 digits": {"card_id": "1234567"},
    "a card number with a line end": {"card_id": "12345678\n"},
    "ten digits and a line end": {"card_id": "0012345678\n"},
    "a card number with a letter": {"card_id": "001234567A"},
    "a letter among the first eight digits": {"card_id": "A1234567"},
    "a card number as a number": {"card_id": 12345678},
    "an empty card number": {"card_id": ""},
    "a template of another length": {"fingerprint": TEMPLATE[:680], "quality": 80},
    "a template outside the alphabet": {"fingerprint": TEMPLATE[:10] + "-" + TEMPLATE[11:], "quality": 80},
    "a URL-safe template": {"fingerprint": TEMPLATE.replace("+", "-").replace("/", "_"), "quality": 80},
    "a template without its padding": {"fingerprint": TEMPLATE[:683] + "A", "quality": 80},
    "a template with a line end": {"fingerprint": TEMPLATE[:683] + "\n", "quality": 80},
    "a template with bits past its end": {"fingerprint": TEMPLATE[:682] + "B=", "quality": 80},
    "a quality of 256": {"fingerprint": TEMPLATE, "quality": 256},
    "a negative quality": {"fingerprint": TEMPLATE, "quality": -1},
    "a fractional quality": {"fingerprint": TEMPLATE, "quality": 80.5},
    "a quality as text": {"fingerprint": TEMPLATE, "quality": "80"},
    "a fingerprint without quality": {"fingerprint": TEMPLATE},
    "error code 0": {"error_code": 0, "error_message": "x"},
    "error code 3": {"error_code": 3, "error_message": "x"},
    "an error code as text": {"error_code": "2", "error_message": "x"},
    "an error without message": {"error_code": 2},
    "a message that is not text": {"error_code": 2, "error_message": None},
    "a result and an error at once": {"card_id": "0012345678", "error_code": 2, "error_message": "x"},
}

CATALOGUE = """# Integration
## Catalogue of messages
| message | exit | cause | what to do |
| --- | --- | --- | --- |
| `no command specified, use --list or --capture` | 2 | no command | give one |
| `Failed to login <SDK text>` | 2 | login refused | check the reader |
| `option '<option>' cannot be specified more than once` | 1 | repeated | give it once |
| `bad wiegand <N>` | 2 | type | 26 or 34 |
## After
| `not an entry` | 2 | | |
"""


class SchemaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.schema = load_schema()

    def test_every_kind_of_document_the_tool_prints_is_valid(self):
        for document in VALID:
            with self.subTest(document=json.dumps(document)[:80]):
                self.assertEqual(schema_faults(document, self.schema), [])

    def test_documents_outside_the_contract_are_refused(self):
        for name, document in INVALID.items():
            with self.subTest(name):
                self.assertNotEqual(schema_faults(document, self.schema), [])

    def test_the_jsonschema_command_loads_the_file_alone(self):
        with tempfile.TemporaryDirectory() as folder:
            paths = {}
            for name, document in (("valid", VALID[1]), ("refused", INVALID["a letter among the first eight digits"])):
                paths[name] = os.path.join(folder, name + ".json")
                with open(paths[name], "w", encoding="utf-8") as instance:
                    json.dump(document, instance)
            self.assertEqual(command_line_faults([paths["valid"]]), "")
            self.assertIn("A1234567", command_line_faults([paths["valid"], paths["refused"]]))


class CatalogueTest(unittest.TestCase):
    def test_messages_match_their_entry_and_exit_code_only(self):
        entries = parse_catalogue(CATALOGUE)
        self.assertEqual(len(entries), 4)
        matching = lambda message, code: any(e.matches(message, code) for e in entries)  # noqa: E731
        self.assertTrue(matching("no command specified, use --list or --capture", 2))
        self.assertFalse(matching("no command specified, use --list or --capture", 1))
        self.assertTrue(matching("Failed to login the reader refused\nit", 2))
        self.assertTrue(matching("Failed to login ", 2))
        self.assertFalse(matching("Failed to login: x", 2))
        self.assertTrue(matching("option '--list' cannot be specified more than once", 1))
        self.assertTrue(matching("bad wiegand 4294967295", 2))
        self.assertFalse(matching("bad wiegand -1", 2))
        self.assertFalse(matching("not an entry", 2))

    def test_a_faulty_catalogue_is_refused(self):
        for text in ("# no section\n", CATALOGUE.replace("<N>", "<number>"), CATALOGUE.replace("| 2 |", "| 3 |", 1),
                     "## Catalogue of messages\nno table\n"):
            with self.subTest(text[:40]):
                with self.assertRaises(ContractError):
                    parse_catalogue(text)

    def test_collected_outputs_are_checked_whole(self):
        schema = load_schema()
        entries = parse_catalogue(CATALOGUE)
        good = b'{"error_code":2,"error_message":"bad wiegand 37"}'
        self.assertEqual(faults_of(good + b"\n\n", schema, entries), [])
        self.assertEqual(faults_of(good + b"\r\n\r\n", schema, entries), [])
        for raw in (good + b"\n", good, good + b"\n\n" + good + b"\n\n", b"",
                    b'{"error_code":2,"error_message":"bad wiegand 3\xc3\xa97"}\n\n',
                    b'{"error_code":1,"error_message":"bad wiegand 37"}\n\n',
                    b'{"error_code":2,"error_message":"Bad wiegand 37"}\n\n',
                    b'{"card_id":"1"}\n\n'):
            with self.subTest(raw):
                self.assertNotEqual(faults_of(raw, schema, entries), [])


class SourceScanTest(unittest.TestCase):
    SOURCE = r'''
void f(const std::string& id, int n) {
  throw std::runtime_error("Cannot find device with id " + id);
  throw std::runtime_error(std::string("setting ") + name + " is longer than " + std::to_string(n) + " bytes");
  throw sdkFailure("Failed to login ");
  printError(code, "unexpected \"failure\"");
  printError(code, error.what());
  throw std::runtime_error(prefix + usbSdkErrorText());
}
'''

    def test_fixed_parts_and_variable_parts_are_told_apart(self):
        self.assertEqual(messages_in(self.SOURCE), [
            ["Cannot find device with id ", None],
            ["setting ", None, " is longer than ", None, " bytes"],
            ["Failed to login ", None],
            ['unexpected "failure"'],
        ])

    def test_a_message_without_entry_is_reported(self):
        entries = parse_catalogue(CATALOGUE)
        shapes = messages_in(self.SOURCE)
        self.assertEqual(uncatalogued(shapes, entries), [shapes[0], shapes[1], shapes[3]])

    def test_the_real_catalogue_parses(self):
        self.assertGreater(len(load_catalogue()), 10)


if __name__ == "__main__":
    unittest.main()
