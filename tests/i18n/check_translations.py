#!/usr/bin/env python3
"""Every source text of the windows has a finished entry in every translation.

    check_translations.py LUPDATE LRELEASE SOURCE_ROOT BUILD_DIR SOURCES_LIST TS... -- OPTION...

Runs lupdate over the program's sources into a copy of each .ts file (the repository's stay as
they are), with the options the update-translations target uses, and reads lupdate's and
lrelease's own reports: a text lupdate cannot place in its class, a source text without an
entry, an unfinished entry, or a translation that loses a %1 argument or the access key fails
the test, with the commands that mend it.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

args = sys.argv[1:]
split = args.index('--')
lupdate, lrelease, root, build, sources = args[:5]
ts_files = args[5:split]
options = args[split + 1:]


def relative(path):
    return os.path.relpath(path, root)


def how_to_mend(ts):
    name = relative(ts)
    return f"""
To mend it:
  1. cmake --build {relative(build) if build.startswith(root) else build} --target update-translations
     (puts every new source text into {name} as an unfinished entry, and takes out the
     texts no source has any more)
  2. translate each unfinished entry of {name}:
     in Qt Linguist: linguist {name}   (type the translation, Ctrl+Return marks it done; save)
     or in an editor: write the text into its <translation> and delete type="unfinished"
     (a text with %n has a <numerusform> for one and one for many)
  3. run make test again, and commit {name} with the change."""


def arguments(text):
    return sorted(set(re.findall(r'%(?:n|L?\d+)', text or '')))


def access_keys(text):
    return len(re.findall(r'&[^&\s]', (text or '').replace('&&', '')))


def full_text(element):
    """An element's text with lupdate's <byte value="xd"/> for a character XML cannot hold."""
    if element is None:
        return None
    text = element.text or ''
    for child in element:
        if child.tag == 'byte':
            value = child.get('value', '')
            text += chr(int(value[1:], 16) if value.startswith('x') else int(value))
        text += child.tail or ''
    return text


def unfinished_entries(ts):
    problems = []
    # English (and any other language in Latin letters) marks access keys inside the word.
    latin = ET.parse(ts).getroot().get('language', '').split('_')[0] in ('en', 'de', 'fr', 'es')
    for context in ET.parse(ts).getroot().iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            source = full_text(message.find('source'))
            translation = message.find('translation')
            if translation is None or translation.get('type') in ('vanished', 'obsolete'):
                continue
            forms = [full_text(f) for f in translation.iter('numerusform')] \
                if message.get('numerus') == 'yes' else [full_text(translation)]
            if translation.get('type') == 'unfinished' or not all(forms):
                problems.append(f'  {name}: "{source}" has no finished translation')
                continue
            for form in forms:
                if arguments(form) != arguments(source):
                    problems.append(f'  {name}: "{source}" -> "{form}": the arguments '
                                    f'{arguments(source)} became {arguments(form)}')
                elif access_keys(form) != access_keys(source):
                    problems.append(f'  {name}: "{source}" -> "{form}": the source has '
                                    f'{access_keys(source)} access key(s) (&), the translation '
                                    f'{access_keys(form)}')
                elif latin and re.search(r'\(&[^&\s]\)', form or ''):
                    # A language written in letters marks the key inside its word: "&File",
                    # "E&xit", not "File(&F)" as Japanese does.
                    problems.append(f'  {name}: "{source}" -> "{form}": the access key is '
                                    f'marked after the word, the Japanese way; mark it inside '
                                    f'the word ("&File", "E&xit")')
    return problems


failed = False
with tempfile.TemporaryDirectory() as work:
    for ts in ts_files:
        copy = os.path.join(work, os.path.basename(ts))
        shutil.copyfile(ts, copy)
        run = subprocess.run([lupdate, *options, '@' + sources, '-ts', copy], cwd=root,
                             capture_output=True, text=True)
        report = run.stdout + run.stderr
        # lupdate's warnings name a source file and a line: a tr() it cannot give the class
        # that the program looks its translation up under, or cannot read at all.
        warnings = [line for line in report.splitlines() if re.match(r'^\S+:\d+: ', line)]
        if run.returncode != 0 or warnings:
            failed = True
            print(f'FAIL: lupdate cannot take every text of the sources into {relative(ts)}:')
            print('\n'.join('  ' + line for line in (warnings or report.splitlines())))
            print('  (a tr() outside a Q_OBJECT class, or in a class whose header lupdate does '
                  'not find, is looked up under another context than the one lupdate gives it)')
            continue
        found = re.search(r'Found (\d+) source text\(s\) \((\d+) new and (\d+) already existing\)',
                          report)
        if not found:
            failed = True
            print(f'FAIL: lupdate gave no report for {relative(ts)}:\n{report}')
            continue
        new = int(found.group(2))
        problems = unfinished_entries(copy)
        released = subprocess.run([lrelease, copy, '-qm', os.path.join(work, 'check.qm')],
                                  capture_output=True, text=True)
        release_report = released.stdout + released.stderr
        generated = re.search(r'Generated (\d+) translation\(s\) \((\d+) finished and (\d+) '
                              r'unfinished\)', release_report)
        ignored = re.search(r'Ignored (\d+) untranslated source text\(s\)', release_report)
        unfinished = int(generated.group(3)) if generated else -1
        untranslated = int(ignored.group(1)) if ignored else 0
        print(f'{relative(ts)}: lupdate found {found.group(1)} source texts ({new} new); '
              f'lrelease: {release_report.strip().splitlines()[-1].strip()}')
        if released.returncode != 0 or not generated:
            failed = True
            print(f'FAIL: lrelease cannot read {relative(ts)}:\n{release_report}')
        elif new or unfinished or untranslated or problems:
            failed = True
            language = ET.parse(copy).getroot().get('language')
            print(f'FAIL: {relative(ts)} ({language}) is not complete: {len(problems)} '
                  f'problem(s), {new} of them source texts that had no entry at all:')
            print('\n'.join(problems))
            print(how_to_mend(ts))
        if re.search(r'Removed \d+ obsolete entr', report):
            print(f'note: {relative(ts)} holds entries no source has any more; '
                  'update-translations takes them out.')

sys.exit(1 if failed else 0)
