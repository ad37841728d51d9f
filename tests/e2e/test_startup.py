"""Start-up, run and shut-down of the real bundle as a user and the engine see them."""

import os
import shutil
import stat
import tempfile
import unittest

import harness
from harness import Host


class NormalRun(unittest.TestCase):
    """One run through the whole life of the host with a scenario that exercises its edges."""

    SCENARIO = "\n".join([
        "# a channel nobody serves, then an external texture nobody registered",
        "post test/unknown_channel text:hello",
        "texture 99 64 64",
        "sleep 100",
    ]) + "\n"

    def test_run_window_and_close(self):
        with Host(scenario=self.SCENARIO, locale="de_DE.UTF-8") as host:
            run = host.wait_event("run")
            self.assertEqual(run["argv"], ["ferrowind", "--disable-dart-asserts",
                                           "--disable-observatory"])
            bundle = os.path.realpath(harness.BUNDLE)
            self.assertEqual(run["assets_path"], os.path.join(bundle, "flutter_assets"))
            self.assertEqual(run["icu_data_path"], os.path.join(bundle, "icudtl.dat"))
            self.assertTrue(run["same_task_runner"])
            self.assertEqual(run["result"], 0)

            locales = host.wait_event("locales")["locales"]
            self.assertEqual([(l["language_code"], l["country_code"], l["script_code"])
                              for l in locales], [("de", "DE", "Latn")])

            metrics = host.wait_event("window_metrics")
            self.assertEqual((metrics["width"], metrics["height"]), (1366, 768))
            self.assertEqual(metrics["pixel_ratio"], 1.0)

            host.wait_event("resource_context")
            self.assertEqual(host.events("resource_context")[0]["result"], True)

            wid = host.window()
            self.assertEqual(harness.window_geometry(wid), (1366, 768))
            props = harness.xprop(wid, "_NET_WM_NAME", "_NET_WM_ICON")
            self.assertIn('_NET_WM_NAME(UTF8_STRING) = "Loading.."', props)
            self.assertIn("Icon (", props)  # the icon is set

            host.wait_output("ferrowind: no handler found for channel test/unknown_channel\n")
            texture = host.wait_event("texture")
            self.assertEqual(texture["id"], 99)
            self.assertFalse(texture["result"])
            host.wait_output("ferrowind: no texture handler found for Texture ID: 99\n")

            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertTrue(host.stdout.endswith("ferrowind: closing application\n"), host.stdout)
            events = [r["event"] for r in host.events()]
            self.assertEqual(events[-2:], ["shutdown", "task_stats"])
            self.assertEqual(host.events("violation"), [])


class Locale(unittest.TestCase):
    """The locale the engine receives for the user's environment."""

    CASES = [
        ("de_DE.UTF-8", ("de", "DE", "Latn"), False),
        ("zh_TW.UTF-8", ("zh", "TW", "Hant"), False),
        ("C", ("en", "US", "Latn"), True),
    ]

    def test_locales(self):
        for lang, codes, fails in self.CASES:
            with self.subTest(LANG=lang), Host(scenario="", locale=lang) as host:
                locale = host.wait_event("locales")["locales"][0]
                self.assertEqual((locale["language_code"], locale["country_code"],
                                  locale["script_code"]), codes)
                self.assertIsNone(locale["variant_code"])
                host.close()
                self.assertEqual(host.wait(), 0, host.stderr)
                # Read once the host has ended: the transcript can run ahead of the pipe.
                failure = "ferrowind: failed to detect locale code: "
                if fails:
                    self.assertTrue(host.stdout.startswith(failure), host.stdout)
                else:
                    self.assertNotIn(failure, host.stdout)


class PreferredLocales(unittest.TestCase):
    """Every locale the user prefers, and the framework's resolution against them."""

    def test_every_preferred_locale_in_order_and_the_resolution(self):
        scenario = 'resolve-locale ["en", "fr"]\nresolve-locale ["ja", "ko"]\n'
        with Host(scenario=scenario, locale="de_DE.UTF-8",
                  env={"LANGUAGE": "de_DE:fr:en"}) as host:
            self.assertTrue(host.wait_event("run")["compute_platform_resolved_locale_callback"])
            locales = host.wait_event("locales")["locales"]
            # LANGUAGE's list, then LANG's locale, which is already in it.
            self.assertEqual([(l["language_code"], l["country_code"]) for l in locales],
                             [("de", "DE"), ("fr", "FR"), ("en", "US")])
            host.wait_event("resolved_locale", lambda r: len(host.events("resolved_locale")) == 2)
            first, second = host.events("resolved_locale")
            # German is not offered; French, the next preference, is.
            self.assertEqual(first["index"], 1)
            self.assertEqual(first["locale"]["language_code"], "fr")
            # Nothing fits: the first supported.
            self.assertEqual(second["index"], 0)
            host.close()
            self.assertEqual(host.wait(), 0, host.stderr)
            self.assertEqual(host.events("violation"), [])


class ErrorExits(unittest.TestCase):
    """Start-up failures: the message on standard output and status 1."""

    def test_icon_missing_or_not_png(self):
        with tempfile.TemporaryDirectory() as tmp:
            bundle = harness.copy_bundle(tmp)
            icon = os.path.join(bundle, "assets", "icon.png")
            real = os.path.realpath(bundle)
            cases = [
                ("missing", None,
                 "getting images from icon provider: failed to open assets/icon.png: open "
                 + real + "/assets/icon.png: No such file or directory\n"),
                ("not a png", b"GIF89a not a png at all",
                 "getting images from icon provider: failed to decode image: png: "),
            ]
            for name, content, message in cases:
                with self.subTest(name):
                    if os.path.exists(icon):
                        os.remove(icon)
                    if content is not None:
                        with open(icon, "wb") as f:
                            f.write(content)
                    with Host(scenario="", bundle=bundle) as host:
                        self.assertEqual(host.wait(), 1)
                        self.assertTrue(host.stdout.startswith(message), host.stdout)
                        self.assertEqual(host.stdout.count("\n"), 1, host.stdout)
                        self.assertEqual(host.events(), [])  # the engine never started

    def test_engine_start_results(self):
        cases = [
            ("1", "ferrowind: engine.Run() returned result code 1 (invalid library version)\n"),
            ("2", "ferrowind: engine.Run() returned result code 2 (invalid arguments)\n"),
            ("3", "ferrowind: engine.Run() returned result code 3 (internal inconsistency)\n"),
        ]
        for result, message in cases:
            with self.subTest(result=result), Host(
                    scenario="", env={"STANDIN_ENGINE_RUN_RESULT": result}) as host:
                self.assertEqual(host.wait(), 1)
                self.assertEqual(host.stdout, message)
                # Ended at once: no shutdown of the engine, no closing line.
                self.assertEqual(host.events("shutdown"), [])

    def test_no_display(self):
        with Host(scenario="", env={"DISPLAY": ""}) as host:
            self.assertEqual(host.wait(), 1)
            self.assertTrue(host.stdout.startswith("glfw init: "), host.stdout)
            self.assertEqual(host.stdout.count("\n"), 1, host.stdout)

    def test_ahead_of_time_library(self):
        with tempfile.TemporaryDirectory() as tmp:
            bundle = harness.copy_bundle(tmp)
            library = os.path.join(bundle, "libapp.so")
            with self.subTest("missing"), Host(scenario="", bundle=bundle,
                                               env={"STANDIN_ENGINE_AOT": "1"}) as host:
                self.assertEqual(host.wait(), 1)
                self.assertTrue(host.stdout.startswith(
                    "Failed to find AOT snapshot file in " + library + ": "), host.stdout)
                self.assertFalse(host.stdout.endswith("\n"), host.stdout)

            with open(library, "wb") as f:
                f.write(b"not an ELF library")
            with self.subTest("refused"), Host(scenario="", bundle=bundle,
                                               env={"STANDIN_ENGINE_AOT": "1"}) as host:
                self.assertEqual(host.wait(), 1)
                self.assertEqual(host.stdout, "Failed to find AOT snapshot file in " + library
                                 + ": engine.CreateAOTData() returned result code 2")
                self.assertEqual(host.events(), [])  # the engine was never started

            with open(library, "wb") as f:
                f.write(b"\x7fELF")
            with self.subTest("present"), Host(scenario="", bundle=bundle,
                                               env={"STANDIN_ENGINE_AOT": "1"}) as host:
                run = host.wait_event("run")
                # A current engine takes the library as AOT data, and no switch besides.
                self.assertTrue(run["aot_data"])
                self.assertFalse(any(a.startswith("--aot-shared-library-name=")
                                     for a in run["argv"]), run["argv"])
                self.assertEqual(run["result"], 0)
                host.close()
                self.assertEqual(host.wait(), 0, host.stderr)
                # Collected once the engine has been shut down.
                events = [e["event"] for e in host.events()]
                self.assertEqual(events[-3:], ["shutdown", "task_stats", "aot_data_collected"])
                self.assertEqual(host.events("aot_data_collected")[0]["elf_path"], library)
                self.assertEqual(host.events("violation"), [])


class ToolBundleLayout(unittest.TestCase):
    """The layout of a current Flutter tool's Linux bundle: data/flutter_assets,
    data/icudtl.dat and lib/libapp.so, with the engine library in lib/ too; the host's own
    layout wins where both are there."""

    def test_engine_files_from_the_tools_layout(self):
        with tempfile.TemporaryDirectory() as tmp:
            bundle = harness.copy_bundle(tmp)
            os.makedirs(os.path.join(bundle, "data"))
            os.makedirs(os.path.join(bundle, "lib"), exist_ok=True)
            for name in ("flutter_assets", "icudtl.dat"):
                os.rename(os.path.join(bundle, name), os.path.join(bundle, "data", name))
            os.rename(os.path.join(bundle, "libFlutterEmbedder.so"),
                      os.path.join(bundle, "lib", "libFlutterEmbedder.so"))
            library = os.path.join(bundle, "lib", "libapp.so")
            with open(library, "wb") as f:
                f.write(b"\x7fELF")
            with Host(scenario="", bundle=bundle, env={"STANDIN_ENGINE_AOT": "1"}) as host:
                run = host.wait_event("run")
                self.assertEqual(run["assets_path"], os.path.join(bundle, "data", "flutter_assets"))
                self.assertEqual(run["icu_data_path"], os.path.join(bundle, "data", "icudtl.dat"))
                host.close()
                self.assertEqual(host.wait(), 0, host.stderr)
                self.assertEqual(host.events("aot_data_collected")[0]["elf_path"], library)

            # Both layouts: the host's own comes first.
            shutil.copytree(os.path.join(bundle, "data", "flutter_assets"),
                            os.path.join(bundle, "flutter_assets"))
            shutil.copy(library, os.path.join(bundle, "libapp.so"))
            with Host(scenario="", bundle=bundle, env={"STANDIN_ENGINE_AOT": "1"}) as host:
                run = host.wait_event("run")
                self.assertEqual(run["assets_path"], os.path.join(bundle, "flutter_assets"))
                self.assertEqual(run["icu_data_path"], os.path.join(bundle, "data", "icudtl.dat"))
                host.close()
                self.assertEqual(host.wait(), 0, host.stderr)
                self.assertEqual(host.events("aot_data_collected")[0]["elf_path"],
                                 os.path.join(bundle, "libapp.so"))


class SymlinkedExecutable(unittest.TestCase):
    def test_assets_beside_the_resolved_executable(self):
        with tempfile.TemporaryDirectory() as tmp:
            link = os.path.join(tmp, "launcher")
            os.symlink(os.path.join(os.path.realpath(harness.BUNDLE), "ferrowind"), link)
            with Host(scenario="", executable=link) as host:
                run = host.wait_event("run")
                self.assertEqual(run["assets_path"],
                                 os.path.join(os.path.realpath(harness.BUNDLE), "flutter_assets"))
                host.close()
                self.assertEqual(host.wait(), 0, host.stderr)


if __name__ == "__main__":
    unittest.main()
