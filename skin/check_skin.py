#!/usr/bin/env python3
"""Checks the skin before it is packed; exits non-zero with one line per fault.

Usage: check_skin.py STAGE_DIR

- every control the program looks up by name is in its skin file;
- every image an XML file names (bkimage, button images, sprite sources) is in
  the folder, and a sprite source rectangle lies inside its image;
- every picture the program sets at run time is in the folder;
- the window files carry the root attributes the window base reads;
- every control that acts (button, option, edit, list) and every progress bar
  has a name a screen reader can say: its text, or a Chinese accname (an edit may use its
  placeholder).
"""

import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

MAIN_CONTROLS = """
    bg switch0 switch1 label_title control_logo btn_mini btn_close
    edit_domain btn_login label_message0
    label_message2 layout_domain label_domain domain domain_time headImage
    btn_uptovip renew btn_changedomain
    btn_checkall btn_check_link btn_change_dns btn_clean_dnscache btn_tandrix btn_toolbox
    btn_return control_gif text_check_message text_check_message2 text_check_message3
    control_net_gif control_dns_gif control_dns_cache_gif
    label_check_result label_dns_result label_dns_cache_result btn_repaire btn_recheck list_check_details
    btn_checknetwork checknetwork_gif text_checknatwork_running text_checknatwork_start
    text_checknatwork_finish text_checknatwork_end text_checknatwork_end2 text_checknatwork_result
    btn_googledns btn_korveldns btn_recoverdns label_change_dns_message
    btn_cleardnscache cleardns_gif label_cleardnscache_message1
    layout_check_actions btn_layers btn_report
    btn_layers_again text_layers_verdict btn_layers_fix label_layers_message list_layers
""".split()
MESSAGEBOX_CONTROLS = "text_message btn_ok btn_cancel btn_close btn_url btn_urlleft".split()
LIST_ITEM_CONTROLS = ["label_content"]
LAYERS_ITEM_CONTROLS = "label_layer label_layer_answer label_layer_agree label_layer_server label_layer_ttl".split()
# The uninstaller's window (KRSetupSkinDll).
UNINSTALL_CONTROLS = """
    switch UnInstallProgress UnInstalling CloseBtn1 UninstallBtn MinBtn CloseBtn CancelBtn
    MinBtn1 MinBtn2 UnInstallFinish CloseBtn2 IdeaBtn UnInstallResult
""".split()

# Pictures the program puts on controls while it runs.
RUNTIME_IMAGES = """
    logo.png logo.ico net.png dns.png dns-cache.png net.gif dns.gif dns-cache.gif
    det_checking.gif det_ok.png det_warnning.png det_failed.png
    rank_free.png rank_vip.png rank_enterprise.png rank_personal.png
    rank_nat.png rank_natmobile.png rank_nat_yun.png
    btn_commondns.png dns_clear.gif dns_clear.png checknetwork.gif checknetwork.png
""".split()

IMAGE_ATTRS = ("bkimage", "normalimage", "hotimage", "pushedimage", "disabledimage",
               "selectedimage", "foreimage")

# Inner pages the program selects by index.
TAB_PAGES = {"switch0": 2, "switch1": 6, "switch": 3}


def image_size(path):
    with open(path, "rb") as f:
        head = f.read(32)
    if head[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack(">II", head[16:24])
    if head[:6] in (b"GIF87a", b"GIF89a"):
        return struct.unpack("<HH", head[6:10])
    return None


def parse_image(value):
    """(file, source rectangle or None) of an image attribute."""
    if "file=" not in value:
        return value, None
    attrs = dict(re.findall(r"(\w+)='([^']*)'", value))
    src = attrs.get("source")
    return attrs.get("file", ""), tuple(int(v) for v in src.split(",")) if src else None


ACTING = ("Button", "Option", "Edit", "List", "Progress")
CJK = re.compile("[\u4e00-\u9fff]")


def check_names(name, root, faults):
    """Controls that act and show no text need a Chinese accname."""
    for e in root.iter():
        if e.tag not in ACTING:
            continue
        label = e.get("name") or e.tag
        acc = e.get("accname")
        if acc is not None and not CJK.search(acc):
            faults.append(f"{name}: {label} accname \"{acc}\" is not Chinese")
        if e.get("text") or acc or (e.tag == "Edit" and e.get("tipvalue")):
            continue
        faults.append(f"{name}: {label} acts but has neither text nor accname")


def check_file(stage, name, required, faults):
    try:
        root = ET.parse(os.path.join(stage, name)).getroot()
    except (OSError, ET.ParseError) as e:
        faults.append(f"{name}: {e}")
        return
    if root.tag != "Window":
        faults.append(f"{name}: the root is <{root.tag}>, not <Window>")
    if name not in ("list_item.xml", "layers_item.xml"):
        for attr in ("size", "caption", "sizebox", "roundcorner"):
            if root.get(attr) is None:
                faults.append(f"{name}: <Window> has no {attr}")
    check_names(name, root, faults)
    names = {e.get("name") for e in root.iter() if e.tag != "Font"}
    for control in required:
        if control not in names:
            faults.append(f"{name}: no control named {control}")
    for e in root.iter():
        want = TAB_PAGES.get(e.get("name"))
        if want is not None and len(list(e)) != want:
            faults.append(f"{name}: {e.get('name')} has {len(list(e))} pages, not {want}")
        for attr in IMAGE_ATTRS:
            value = e.get(attr)
            if not value:
                continue
            file, src = parse_image(value)
            path = os.path.join(stage, file)
            if not os.path.isfile(path):
                faults.append(f"{name}: {e.get('name') or e.tag} {attr} names a missing {file}")
                continue
            size = image_size(path)
            if src and size and (src[0] < 0 or src[1] < 0 or src[2] > size[0] or src[3] > size[1]
                                 or src[2] <= src[0] or src[3] <= src[1]):
                faults.append(f"{name}: {e.get('name')} {attr} source {src} is outside {file} {size}")


def main(stage):
    faults = []
    check_file(stage, "main.xml", MAIN_CONTROLS, faults)
    check_file(stage, "messagebox.xml", MESSAGEBOX_CONTROLS, faults)
    check_file(stage, "list_item.xml", LIST_ITEM_CONTROLS, faults)
    check_file(stage, "layers_item.xml", LAYERS_ITEM_CONTROLS, faults)
    check_file(stage, "UninstallMainWnd.xml", UNINSTALL_CONTROLS, faults)
    for image in RUNTIME_IMAGES:
        if not os.path.isfile(os.path.join(stage, image)):
            faults.append(f"missing picture {image}")
    sprite = os.path.join(stage, "btn_commondns.png")
    size = image_size(sprite) if os.path.isfile(sprite) else None
    if size and size != (860, 53):
        faults.append(f"btn_commondns.png is {size[0]}x{size[1]}, not 860x53")
    for f in faults:
        print("check_skin:", f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
