#!/usr/bin/env python3
"""The skin check's screen-reader rule on small skins: a control that acts
(or a progress bar) needs a text or a Chinese accname; an edit may use its
placeholder instead."""

import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "skin"))
import check_skin  # noqa: E402

CASES = [
    ('<Button name="b" text="确定"/>', []),
    ('<Button name="b" accname="关闭"/>', []),
    ('<Button name="b" tooltip="关闭"/>', ["b acts but has neither text nor accname"]),
    ('<Option name="o"/>', ["o acts but has neither text nor accname"]),
    ('<Button name="b" accname="close"/>', ['b accname "close" is not Chinese']),
    ('<Edit name="e" tipvalue="输入域名"/>', []),
    ('<List name="l"/>', ["l acts but has neither text nor accname"]),
    ('<Progress name="p"/>', ["p acts but has neither text nor accname"]),
    ('<Label name="t"/>', []),
    ('<Control bkimage="x.png"/>', []),
]

failed = 0
for element, expected in CASES:
    faults = []
    check_skin.check_names("t.xml", ET.fromstring(f"<Window>{element}</Window>"), faults)
    if faults != [f"t.xml: {f}" for f in expected]:
        print(f"{element}: got {faults}, expected {expected}")
        failed += 1
sys.exit(1 if failed else 0)
