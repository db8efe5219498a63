// The time from navigation to the frame that draws the page's first whole picture: starts the
// browser given with its flags, talks the DevTools protocol over its pipe, puts a probe into the
// page before its scripts run, opens the page and prints the milliseconds. The probe notes the
// end of the first display pass (the picture is on the canvas then) and takes the next animation
// frame as the one that draws it. Used by page-cpu.sh.
// Usage: node page-first-picture.mjs URL CHROMIUM [FLAG...]
import { spawn } from 'node:child_process';

const [url, chromium, ...flags] = process.argv.slice(2);
const TimeoutMs = 30000;

// Wraps the page's end-of-pass call as the page script hands it to the program.
const probe = `(() => {
    let resolveDrawn;
    const probe = { drawn: new Promise(resolve => { resolveDrawn = resolve; }) };
    window.quivenalProbe = probe;
    let module;
    Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: value => {
            if (value && !value.quivenalProbed && typeof value.quivenalPassEnded === 'function') {
                const passEnded = value.quivenalPassEnded;
                value.quivenalProbed = true;
                value.quivenalPassEnded = () => {
                    if (probe.passMs === undefined) {
                        probe.passMs = performance.now();
                        requestAnimationFrame(() => resolveDrawn(performance.now()));
                    }
                    return passEnded();
                };
            }
            module = value;
        },
    });
})();`;

const browser = spawn(chromium, [...flags, '--remote-debugging-pipe', 'about:blank'],
                      { stdio: ['ignore', 'ignore', 'inherit', 'pipe', 'pipe'] });
const timer = setTimeout(() => fail(`no picture within ${TimeoutMs / 1000} s`), TimeoutMs);
browser.on('exit', code => fail(`chromium ended (${code})`));

function fail(why) {
    console.error(`page-first-picture: ${url}: ${why}`);
    browser.kill();
    process.exit(1);
}

// The protocol over the pipe: one JSON message after another, each ended by a NUL.
const toBrowser = browser.stdio[3];
const fromBrowser = browser.stdio[4];
const pending = new Map();
let nextId = 1;
let received = '';
fromBrowser.setEncoding('utf8');
fromBrowser.on('data', chunk => {
    received += chunk;
    for (let end; (end = received.indexOf('\0')) >= 0;) {
        const message = JSON.parse(received.slice(0, end));
        received = received.slice(end + 1);
        const call = pending.get(message.id);
        if (!call) continue;
        pending.delete(message.id);
        if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
        else call.resolve(message.result);
    }
});

function send(method, params = {}, sessionId = undefined) {
    const id = nextId++;
    toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    return new Promise((resolve, reject) => pending.set(id, { method, resolve, reject }));
}

try {
    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    await send('Page.enable', {}, sessionId);
    await send('Page.addScriptToEvaluateOnNewDocument', { source: probe }, sessionId);
    const navigation = await send('Page.navigate', { url }, sessionId);
    if (navigation.errorText) fail(navigation.errorText);
    const { result, exceptionDetails } = await send('Runtime.evaluate', {
        expression: 'window.quivenalProbe.drawn', awaitPromise: true, returnByValue: true,
    }, sessionId);
    if (exceptionDetails) fail(exceptionDetails.exception?.description ?? exceptionDetails.text);
    clearTimeout(timer);
    console.log(result.value.toFixed(0));
    browser.removeAllListeners('exit');
    await send('Browser.close').catch(() => {});
} catch (error) {
    fail(error.message);
}
