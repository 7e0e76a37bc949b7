# Checks JSON files against a JSON Schema with the jsonschema module (Debian's
# python3-jsonschema): the schema itself first, then every file, one line per
# error. Exit status 0 when all are valid, 1 otherwise.
#
# usage: python3 check-json-schema.py SCHEMA FILE...
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1], encoding="utf-8"))
cls = jsonschema.validators.validator_for(schema)
try:
    cls.check_schema(schema)
except jsonschema.exceptions.SchemaError as error:
    print(f"{sys.argv[1]}: not a valid schema: {error.message}")
    sys.exit(1)
validator = cls(schema)
failed = False
for name in sys.argv[2:]:
    try:
        document = json.load(open(name, encoding="utf-8"))
    except (OSError, ValueError) as error:
        print(f"{name}: not JSON: {error}")
        failed = True
        continue
    for error in sorted(validator.iter_errors(document), key=lambda e: list(e.path)):
        path = "/".join(str(p) for p in error.path)
        print(f"{name}: at /{path}: {error.message}")
        failed = True
sys.exit(1 if failed else 0)
