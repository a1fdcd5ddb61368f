"""Accounts for the scenarios, in the server's JSON form: the user under test, the second user
(another Tovi, or a contact the server plays), and contacts in every presence."""

GROUP_ID = 0x0005       # the list's one group: every new contact's item ids start 00 05


def account(uin, password="secret", nickname="", first="", last="", email="", buddies=(), status=None,
            offline=()):
    """status: a presence the server keeps the account in without a client ("online", "away",
    ...), or None for an account that is offline until a client signs it on."""
    a = {"uin": uin, "password": password, "nickname": nickname, "first": first, "last": last, "email": email}
    if buddies:
        a["list"] = {"groups": [{"id": GROUP_ID, "name": "Friends"}],
                     "buddies": [{"uin": u, "id": item, "group": GROUP_ID, "nickname": nick}
                                 for u, item, nick in buddies]}
    if status is not None:
        a["bot"] = {"status": status}
    if offline:
        a["offline_messages"] = [{"from": sender, "text": text} for sender, text in offline]
    return a


def item_ids(item_id):
    """The 4 bytes a contact row's record holds: group id, then item id, in wire order."""
    return GROUP_ID.to_bytes(2, "big") + item_id.to_bytes(2, "big")


# The user under test (prefix a) and the second user (prefix b). Passwords fit the 8
# characters the stored login keeps.
ME, ME_PASSWORD, ME_NICK = 2010001, "tovi1", "Tess"
OTHER, OTHER_PASSWORD, OTHER_NICK = 2010002, "tovi2", "Otto"
# Contacts: names chosen so that presence and not the alphabet decides the first and last rows.
CARL, BOB, AARON = 2010011, 2010012, 2010013
