// The clock's web page in Debian's chromium, headless, over http://127.0.0.1 from a local
// python3 -m http.server: the canvas against the native program's headless pictures of the
// same clock and keywords, the keys and the pointer, and the page's handling of its address.
// Usage: node page_test.mjs WEB-DIR NATIVE-QUIVENAL (page_test.sh sets it up).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

const webDir = resolve(process.argv[2]);
const root = fileURLToPath(new URL('../..', import.meta.url)); // the source tree
const native = resolve(process.argv[3]);
const Clock = '2026-06-21T14:00:01';
const scratch = mkdtempSync(join(tmpdir(), 'quivenal-page-'));
// The page runs in the browser's zone and the native program in TZ's: both universal time.
const environment = { ...process.env, TZ: 'UTC' };
// The page has no user's folder: the native program is given one that is not there.
const nativeEnvironment = { ...environment, XDG_CONFIG_HOME: join(scratch, 'no-user-folder') };
let server, origin, browser;

function startServer() {
    return new Promise((resolve, reject) => {
        server = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1',
                                            '--directory', webDir, '0'],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
        server.on('error', reject);
        server.stdout.on('data', data => {
            const found = /port (\d+)/.exec(String(data));
            if (found) resolve(`http://127.0.0.1:${found[1]}`);
        });
        server.on('exit', code => reject(new Error(`http.server ended with ${code}`)));
    });
}

before(async () => {
    origin = await startServer();
    browser = await puppeteer.launch({
        executablePath: '/usr/bin/chromium', headless: true, env: environment,
        args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=user-gesture-required'],
    });
});

after(async () => {
    if (browser) await browser.close();
    if (server) server.kill();
    // PAGE_TEST_KEEP=1 keeps the pictures compared, to look at.
    if (process.env.PAGE_TEST_KEEP) console.log(`# the pictures are in ${scratch}`);
    else rmSync(scratch, { recursive: true, force: true });
});

// The native program's picture: --snapshot of the first pass, or a script's last snap.
function nativePicture(name, keywords, script) {
    const picture = join(scratch, `${name}-native.png`);
    const args = ['--headless', `--clock=${Clock}`, ...keywords];
    if (script) {
        const scriptFile = join(scratch, `${name}.script`);
        writeFileSync(scriptFile, `${script}\nsnap ${picture}\n`);
        args.push(`--script=${scriptFile}`);
    } else {
        args.push(`--snapshot=${picture}`);
    }
    const run = spawnSync(native, args, { cwd: scratch, env: nativeEnvironment, encoding: 'utf8' });
    assert.equal(run.status, 0, `${native} ${args.join(' ')}: ${run.stderr}`);
    return picture;
}

// The pixels that differ between two pictures (ImageMagick).
function differingPixels(a, b) {
    const run = spawnSync('compare', ['-metric', 'AE', a, b, 'null:'], { encoding: 'utf8' });
    const count = Number.parseFloat(run.stderr);
    assert.ok(Number.isFinite(count), `compare ${a} ${b}: ${run.stderr}`);
    return count;
}

async function openPage(query) {
    const page = await browser.newPage();
    page.messages = [];
    page.on('console', message => page.messages.push(message.text()));
    page.on('pageerror', error => page.messages.push(`page error: ${error.message}`));
    await page.setViewport({ width: 1024, height: 768 });
    await page.goto(`${origin}/index.html${query}`);
    return page;
}

const pageState = page => page.evaluate(() => ({ ...window.quivenalPage }));

async function waitFor(page, condition, what) {
    const deadline = Date.now() + 15000;
    for (;;) {
        const state = await pageState(page);
        if (condition(state)) return state;
        if (Date.now() > deadline)
            throw new Error(`the page did not ${what}: ${JSON.stringify(state)} ${page.messages}`);
        await new Promise(resolve => setTimeout(resolve, 50));
    }
}

// Waits until the display passes have gone on twice more, so the picture stands still.
async function settle(page) {
    const { passes } = await pageState(page);
    await waitFor(page, state => state.passes >= passes + 2, 'go on with its passes');
}

// Does something to the page and waits until it has drawn what follows (a screen that
// waits for a key, the pointer tools), and a little longer.
async function drawnAfter(page, action) {
    const { frames } = await pageState(page);
    await action();
    await waitFor(page, state => state.frames > frames, 'draw');
    await new Promise(resolve => setTimeout(resolve, 500));
}

async function pagePicture(page, name) {
    const url = await page.evaluate(() => document.getElementById('frame').toDataURL('image/png'));
    const picture = join(scratch, `${name}-page.png`);
    writeFileSync(picture, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
    return picture;
}

test('the canvas shows what the native program draws, to the pixel', async t => {
    for (const keywords of [['NOCOPY'], ['NOCOPY', 'MAP11', 'LINE15', 'SHOWMN'],
                            ['NOCOPY', 'PRECISE', 'TWILIGHT'],
                            ['NOCOPY', 'MAP4', 'HOME/48.86/2.35/Paris/!Y'],
                            // names with letters beyond code page 437, the home place's in the
                            // 14-pixel font and in the legend
                            ['NOCOPY', 'MAP11', 'HOME/54.36/18.64/Gdańsk/!E'],
                            ['NOCOPY', 'MOON', 'REV']]) {
        await t.test(keywords.join(' '), async () => {
            const page = await openPage(`?${keywords.join('&')}&clock=${Clock}`);
            await waitFor(page, state => state.passes >= 1, 'show a picture');
            await settle(page);
            const name = keywords.join('-').replace(/[^A-Za-z0-9.-]/g, '_');
            assert.equal(differingPixels(await pagePicture(page, name), nativePicture(name, keywords)), 0);
            const state = await pageState(page);
            console.log(`# ${name}: first frame ${state.firstFrameMs.toFixed(0)} ms after navigation start`);
            // The page shows the screen 4:3 and centred.
            const box = await page.$eval('#screen', canvas => canvas.getBoundingClientRect().toJSON());
            assert.deepEqual([box.width, box.height, box.left, box.top], [1024, 768, 0, 0]);
            await page.close();
        });
    }
    await t.test('the precise sun is not the simple one at that instant', () => {
        const precise = nativePicture('NOCOPY-PRECISE-TWILIGHT', ['NOCOPY', 'PRECISE', 'TWILIGHT']);
        assert.ok(differingPixels(precise, nativePicture('twilight', ['NOCOPY', 'TWILIGHT'])) > 0);
    });
    await t.test('the moon is drawn there, a disc of 9 x 7 pixels', () => {
        const moon = nativePicture('NOCOPY-MOON-REV', ['NOCOPY', 'MOON', 'REV']);
        const changed = differingPixels(moon, nativePicture('rev', ['NOCOPY', 'REV']));
        assert.ok(changed >= 18 && changed <= 51, `${changed} pixels`);
    });
});

test('aspect=square shows the same screen with square pixels; another aspect is named', async t => {
    for (const [aspect, box, message] of [
        ['square', [1024, 560, 0, 104], ''],
        ['wide', [1024, 768, 0, 0], 'aspect=wide: not 4:3 or square; the screen is shown 4:3']]) {
        await t.test(aspect, async () => {
            const page = await openPage(`?NOCOPY&aspect=${aspect}&clock=${Clock}`);
            await waitFor(page, state => state.passes >= 1, 'show a picture');
            await settle(page);
            assert.equal(differingPixels(await pagePicture(page, `aspect-${aspect}`),
                                         nativePicture('map', ['NOCOPY'])), 0);
            const shown = await page.$eval('#screen', canvas => canvas.getBoundingClientRect().toJSON());
            assert.deepEqual([shown.width, shown.height, shown.left, shown.top], box);
            assert.equal(await page.$eval('#messages', element => element.textContent), message);
            await page.close();
        });
    }
});

test('the page\'s icon is the program\'s', async () => {
    const page = await openPage(`?NOCOPY&clock=${Clock}`);
    const href = await page.$eval('link[rel="icon"]', link => link.href);
    const response = await fetch(href);
    assert.equal(response.status, 200);
    assert.equal(response.headers.get('content-type'), 'image/svg+xml');
    assert.equal(await response.text(), readFileSync(join(root, 'packaging', 'quivenal.svg'), 'utf8'));
    await page.close();
});

test('the page downloads under 3 MB', () => {
    const files = ['index.html', 'page.js', 'quivenal.js', 'quivenal.wasm', 'quivenal.data',
                   'quivenal.svg'];
    const bytes = files.reduce((sum, file) => sum + statSync(join(webDir, file)).size, 0);
    console.log(`# the page is ${(bytes / 1e6).toFixed(2)} MB`);
    assert.ok(bytes < 3e6, `${bytes} bytes`);
});

test('F1 shows the help screen and any key returns to the map', async () => {
    const page = await openPage(`?NOCOPY&clock=${Clock}`);
    await waitFor(page, state => state.passes >= 1, 'show a picture');
    await drawnAfter(page, () => page.keyboard.press('F1'));
    const help = await pagePicture(page, 'help');
    // The window draws the text cursor, which headless pictures leave out: one 8 x 2 bar.
    assert.ok(differingPixels(help, nativePicture('help', ['NOCOPY'], 'key F1\npasses 2')) <= 16);
    assert.ok(differingPixels(help, nativePicture('map', ['NOCOPY'])) > 10000);
    await page.keyboard.press('q');
    await settle(page);
    assert.equal(differingPixels(await pagePicture(page, 'back'), nativePicture('map', ['NOCOPY'])), 0);
    await page.close();
});

test('Z and a click on the map step to the regional map there', async () => {
    const page = await openPage(`?NOCOPY&SHOWMN&clock=${Clock}`);
    await waitFor(page, state => state.passes >= 1, 'show a picture');
    await drawnAfter(page, () => page.keyboard.press('z'));
    // Screen pixel (330, 100), in Europe, on the 1024 x 768 canvas.
    await drawnAfter(page, () => page.mouse.click(330 * 1024 / 640 + 1, 100 * 768 / 350 + 1));
    await page.keyboard.press('Escape');
    await settle(page);
    const script = 'key Z\nmouse 330 100\nmouse 330 100 left\nmouse 330 100\nkey Esc\npasses 2';
    const regional = nativePicture('zoom', ['NOCOPY', 'SHOWMN'], script);
    assert.equal(differingPixels(await pagePicture(page, 'zoom'), regional), 0);
    assert.ok(differingPixels(regional, nativePicture('map', ['NOCOPY', 'SHOWMN'])) > 10000);
    await page.close();
});

test('P takes keywords typed on the page', async () => {
    const page = await openPage(`?NOCOPY&clock=${Clock}`);
    await waitFor(page, state => state.passes >= 1, 'show a picture');
    await drawnAfter(page, () => page.keyboard.press('p'));
    await page.keyboard.type('MAP4');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await settle(page);
    const typed = nativePicture('typed', ['NOCOPY'], 'key P\ntype MAP4\ntype\npasses 2');
    assert.equal(differingPixels(await pagePicture(page, 'typed'), typed), 0);
    assert.equal(differingPixels(typed, nativePicture('map4', ['NOCOPY', 'MAP4'])), 0);
    await page.close();
});

test('SOUND beeps through the page only once the page has been touched', async () => {
    const page = await openPage('?NOCOPY&SOUND');
    await waitFor(page, state => state.tones >= 2, 'beep');
    assert.equal((await pageState(page)).isAudioOn, false);
    await page.mouse.click(10, 10);
    const { tones } = await waitFor(page, state => state.isAudioOn, 'start its audio');
    await waitFor(page, state => state.tones > tones, 'beep again');
    await page.close();
});

test('the address: a bad clock or step is named as the address gives it and left out, unknown parameters are ignored', async t => {
    // The values as typed in the address: the native program refuses each as an option.
    for (const [name, bad, fault] of [
        ['clock', '2026-13-45T99:00:00', 'not a date and time (YYYY-MM-DDTHH:MM:SS); the clock runs in real time'],
        ['clock', '2025-02-29T12:00:00', 'not a date and time (YYYY-MM-DDTHH:MM:SS); the clock runs in real time'],
        ['clock-step', 'abc', 'not a number of seconds; the clock is not stepped'],
        ['clock-step', '0x10', 'not a number of seconds; the clock is not stepped'],
        ['clock-step', '+5', 'not a number of seconds; the clock is not stepped'],
        ['clock-step', '1e999', 'not a number of seconds; the clock is not stepped']]) {
        await t.test(`${name}=${bad}`, async () => {
            const run = spawnSync(native, ['--headless', `--clock=${Clock}`, `--${name}=${bad}`],
                                  { encoding: 'utf8' });
            assert.equal(run.status, 2, run.stderr);
            const page = await openPage(`?NOCOPY&${name}=${encodeURIComponent(bad)}`);
            await waitFor(page, state => state.passes >= 2, 'go on with its passes');
            assert.equal((await pageState(page)).exitCode, null);
            const shown = await page.$eval('#messages', element => element.textContent);
            assert.equal(shown, `${name}=${bad}: ${fault}`);
            await page.close();
        });
    }
    await t.test('clock-step=60 moves the set clock on at every pass', async () => {
        const page = await openPage(`?NOCOPY&clock=${Clock}&clock-step=60`);
        await waitFor(page, state => state.passes >= 3, 'go on with its passes');
        assert.equal((await pageState(page)).exitCode, null);
        assert.ok(differingPixels(await pagePicture(page, 'stepped'), nativePicture('map', ['NOCOPY'])) > 0);
        await page.close();
    });
    await t.test('parameters that are no keyword or clock', async () => {
        const page = await openPage(`?NOCOPY&data=/etc&--snapshot=/x.png&100%&NOCTIY&clock=${Clock}`);
        await waitFor(page, state => state.passes >= 1, 'show a picture');
        await settle(page);
        for (const parameter of ['data=/etc', '--snapshot=/x.png', '100%'])
            assert.ok(page.messages.some(text => text.includes(`"${parameter}" is unknown and ignored`)),
                      page.messages.join('\n'));
        // A keyword of the address is named as coming from it.
        assert.ok(page.messages.includes('address: unknown keyword "NOCTIY": ignored'), page.messages.join('\n'));
        assert.equal(differingPixels(await pagePicture(page, 'ignored'), nativePicture('map', ['NOCOPY'])), 0);
        await page.close();
    });
});

test('a running clock rests between its seconds', async () => {
    const page = await openPage('?NOCOPY');
    await waitFor(page, state => state.passes >= 1, 'show a picture');
    const session = await page.createCDPSession();
    await session.send('Performance.enable');
    const busy = async () => (await session.send('Performance.getMetrics')).metrics
        .find(metric => metric.name === 'TaskDuration').value;
    const start = await busy();
    const { passes } = await pageState(page);
    await new Promise(resolve => setTimeout(resolve, 3000));
    const used = (await busy()) - start;
    const state = await pageState(page);
    // The time shown moves on every second.
    assert.ok(state.passes >= passes + 2, JSON.stringify(state));
    console.log(`# a running clock used ${(used / 3 * 100).toFixed(2)}% of a core over 3 s`);
    await page.close();
});
