"""External textures against the engine's own timing: a frame queued before a texture is
unregistered still paints its image, so the host must keep the GL name until the engine's
removal has run. The stand-in checks every name it paints."""

import unittest

import harness

# Frame after frame, as a running animation asks for them. A frame step ends once its layer
# tree is built, so the unregistration that follows the last one meets a frame still waiting
# for its rasterization, which holds the texture.
ANIMATION = "\n".join(["frame", "sleep 1"] * 40)


# A texture registered, an animation, the texture unregistered (then once more, which fails:
# the first took it), an animation after it.
UNREGISTER_DURING_ANIMATION = "\n".join([
    "send e2e/texture stdmethod:register", "await",
    "texture 1 2 2",
    ANIMATION,
    "post e2e/texture stdmethod:unregister 1",
    ANIMATION,
    "send e2e/texture stdmethod:unregister 1", "await",
    "frame",
]) + "\n"


def check_no_deleted_name_painted(testcase, host):
    """Runs UNREGISTER_DURING_ANIMATION on `host` to its end: every frame drawn, no name
    painted after its deletion, and the host ends as usual."""
    testcase.assertEqual(host.wait_event("texture")["result"], True)
    # The second unregistration fails: the first one took the texture.
    second = host.wait_event("reply", lambda r: r["seq"] == 2, timeout=20)
    testcase.assertTrue(second["hex"].startswith("01"), second)
    host.wait_event("frame", lambda f: f["n"] == 82, timeout=20)
    testcase.assertEqual(host.events("violation"), [])
    host.close()
    testcase.assertEqual(host.wait(), 0, host.stdout + host.stderr)
    testcase.assertEqual(host.events("violation"), [])


class TextureRelease(unittest.TestCase):

    def test_texture_unregistered_during_an_animation_is_never_painted_deleted(self):
        with harness.private_host(self, "e2e_texture_host",
                                  scenario=UNREGISTER_DURING_ANIMATION) as host:
            check_no_deleted_name_painted(self, host)


if __name__ == "__main__":
    unittest.main()
