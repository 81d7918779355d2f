#!/usr/bin/env python3
"""Turns usage logging on for a scenario: the machine offers it and the user has said yes.

usage_consent.py USER-KEYS MACHINE-FOLDER

USER-KEYS is the user's key store (keys.json) the runner made; it gets the answer "QueryLogUE" 1
beside what it holds. MACHINE-FOLDER gets a machine key store of its own, offering the logging
("UELogging" 1); the viewer reads it when PAGORA_MACHINE_REGISTRY names that folder. The viewer
then writes its usage events into a log file in its temporary folder.
"""
import json
import os
import sys

VIEWER_KEY = ("Software", "KAVRA Technologies Inc.", "PGIViewer")
DWORD = 4


def set_value(root, path, name, number):
    key = root
    for part in path:
        keys = key.setdefault("keys", [])
        found = next((k for k in keys if k.get("name") == part), None)
        if found is None:
            found = {"name": part}
            keys.append(found)
        key = found
    values = [v for v in key.get("values", []) if v.get("name") != name]
    values.append({"name": name, "type": DWORD, "dword": number})
    key["values"] = values


user_keys, machine = sys.argv[1:3]
with open(user_keys, encoding="utf-8") as source:
    store = json.load(source)
set_value(store["root"], VIEWER_KEY, "QueryLogUE", 1)
with open(user_keys, "w", encoding="utf-8") as target:
    json.dump(store, target)

os.makedirs(machine, exist_ok=True)
offered = {"root": {"name": ""}}
set_value(offered["root"], VIEWER_KEY, "UELogging", 1)
with open(os.path.join(machine, "keys.json"), "w", encoding="utf-8") as target:
    json.dump(offered, target)
