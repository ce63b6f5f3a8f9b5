"""docs/scenario.schema.json against the examples that ship and against documents that the
program refuses or takes, so that the schema an editor checks a scenario with says what the
program does. (What the schema cannot say, time order and the length of a loop, the program's
own tests cover.)"""

import glob
import json
import os
import unittest

import jsonschema

SOURCE_DIR = os.environ.get("SONDRIX_SOURCE_DIR", "")

FILL = {"at": 0, "tanks": [1], "process": {"product": {"flowM3h": 60}}}

# Steps the program takes.
GOOD_STEPS = {
    "values": {"at": 0.5, "tanks": [1, 16], "set": {"level": 1500.5, "temperature": -5}},
    "all tanks stop": {"at": 0, "tanks": "all", "stop": True},
    "stop false beside values": {"at": 0, "tanks": [1], "stop": False, "set": {"water": 1}},
    "wait": {"at": 10, "wait": True, "comment": "end"},
    "every part": {"at": 0, "tanks": [2], "process": {
        "product": {"on": False, "flowM3h": -100000, "levelRateMmMin": 1, "targetMm": None},
        "water": {"rateMmH": 3, "targetMm": 100},
        "temperature": {"targetC": 50, "timeConstantS": 0.1},
        "density": {"rateKgM3H": -1, "targetKgM3": 700},
        "noise": {"levelMm": 1, "temperatureC": 0.1, "seed": 4294967295}}},
}

# Steps the program refuses (tests/station/ScenarioTest.cpp has their messages).
BAD_STEPS = {
    "no time": {"tanks": [1], "stop": True},
    "negative time": {"at": -1, "wait": True},
    "time as text": {"at": "0", "wait": True},
    "unknown key": {"at": 0, "tank": 1, "stop": True},
    "does nothing": {"at": 0, "tanks": [1]},
    "stop false only": {"at": 0, "tanks": [1], "stop": False},
    "no tanks": {"at": 0, "stop": True},
    "tank 17": {"at": 0, "tanks": [1, 17], "stop": True},
    "tank 0": {"at": 0, "tanks": [0], "stop": True},
    "tank 1.5": {"at": 0, "tanks": [1.5], "stop": True},
    "tank twice": {"at": 0, "tanks": [2, 3, 2], "stop": True},
    "no tank": {"at": 0, "tanks": [], "stop": True},
    "tanks as word": {"at": 0, "tanks": "every", "stop": True},
    "wait with tanks": {"at": 0, "wait": True, "tanks": [1]},
    "wait with stop": {"at": 0, "wait": True, "stop": True},
    "set nothing": {"at": 0, "tanks": [1], "set": {}},
    "set unknown": {"at": 0, "tanks": [1], "set": {"height": 1}},
    "set level huge": {"at": 0, "tanks": [1], "set": {"level": 1e300}},
    "set level negative": {"at": 0, "tanks": [1], "set": {"level": -1}},
    "process nothing": {"at": 0, "tanks": [1], "process": {}},
    "unknown part": {"at": 0, "tanks": [1], "process": {"pressure": {}}},
    "part as true": {"at": 0, "tanks": [1], "process": {"product": True}},
    "misspelt rate": {"at": 0, "tanks": [1], "process": {"product": {"flow": 60}}},
    "flow too high": {"at": 0, "tanks": [1], "process": {"product": {"flowM3h": 1e6}}},
    "on as text": {"at": 0, "tanks": [1], "process": {"product": {"on": "yes"}}},
    "negative target": {"at": 0, "tanks": [1], "process": {"water": {"targetMm": -5}}},
    "no time constant": {"at": 0, "tanks": [1],
                         "process": {"temperature": {"timeConstantS": 0}}},
    "temperature target": {"at": 0, "tanks": [1], "process": {"temperature": {"targetC": 80}}},
    "density target": {"at": 0, "tanks": [1], "process": {"density": {"targetKgM3": 1000}}},
    "seed with decimals": {"at": 0, "tanks": [1], "process": {"noise": {"seed": 1.5}}},
    "seed too large": {"at": 0, "tanks": [1], "process": {"noise": {"seed": 4294967296}}},
}

BAD_DOCUMENTS = {
    "an array": [],
    "unknown key": {"steps": [FILL], "lop": True},
    "loop as text": {"loop": "yes", "steps": [FILL]},
    "name as number": {"name": 1, "steps": [FILL]},
    "no steps": {"name": "x"},
    "steps as object": {"steps": {}},
    "empty steps": {"steps": []},
    "step as number": {"steps": [5]},
    "too many steps": {"steps": [{"at": 0, "wait": True}] * 10001},
}


class ScenarioSchema(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(SOURCE_DIR, "docs", "scenario.schema.json"), encoding="utf-8") as f:
            cls.schema = json.load(f)
        jsonschema.Draft7Validator.check_schema(cls.schema)
        cls.validator = jsonschema.Draft7Validator(cls.schema)

    def errors(self, document):
        return list(self.validator.iter_errors(document))

    def test_the_examples_are_valid(self):
        paths = glob.glob(os.path.join(SOURCE_DIR, "examples", "scenarios", "*.json"))
        self.assertIn("fill-tank1.json", [os.path.basename(p) for p in paths])
        for path in paths:
            with open(path, encoding="utf-8") as f:
                document = json.load(f)
            with self.subTest(path=os.path.basename(path)):
                self.assertEqual(self.errors(document), [])
                # The examples name the schema as an editor finds it from their folder.
                schema = os.path.join(os.path.dirname(path), document["$schema"])
                self.assertTrue(os.path.samefile(
                    schema, os.path.join(SOURCE_DIR, "docs", "scenario.schema.json")))

    def test_steps_the_program_takes(self):
        for name, step in GOOD_STEPS.items():
            with self.subTest(name):
                self.assertEqual(self.errors({"name": "t", "loop": False, "steps": [step]}), [])

    def test_steps_the_program_refuses(self):
        for name, step in BAD_STEPS.items():
            with self.subTest(name):
                self.assertNotEqual(self.errors({"steps": [FILL, step]}), [])

    def test_documents_the_program_refuses(self):
        for name, document in BAD_DOCUMENTS.items():
            with self.subTest(name):
                self.assertNotEqual(self.errors(document), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
