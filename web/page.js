// The page around the clock: the program's parameters from the page's address, the
// 640 x 350 frame scaled sharp to a 4:3 (or square-pixel) canvas, keys and the pointer passed
// in, the speaker as a square wave once the page has been touched, and the program's messages
// shown.
'use strict';

(function () {
    const ScreenWidth = 640;
    const ScreenHeight = 350;
    const screen = document.getElementById('screen');
    const frame = document.getElementById('frame');
    const messages = document.getElementById('messages');
    const frameContext = frame.getContext('2d');
    const prescaled = document.createElement('canvas');
    const state = { firstFrameMs: null, frames: 0, passes: 0, exitCode: null, tones: 0, isAudioOn: false };
    window.quivenalPage = state;

    // Messages show over the foot of the screen for a while, or until clicked; the last ones,
    // when the program has ended, stay.
    let hideTimer = 0;
    function say(text) {
        messages.textContent += (messages.textContent ? '\n' : '') + text;
        clearTimeout(hideTimer);
        hideTimer = setTimeout(() => {
            if (state.exitCode === null) messages.textContent = '';
        }, 10000);
    }
    messages.addEventListener('click', () => {
        if (state.exitCode === null) messages.textContent = '';
    });

    const MonthDays = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
    // A moment as --clock takes it: YYYY-MM-DDTHH:MM:SS (or a space for the T), a real date.
    function isMoment(text) {
        const parts = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})$/.exec(text);
        if (!parts) return false;
        const [year, month, day, hour, minute, second] = parts.slice(1).map(Number);
        const isLeap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
        const days = MonthDays[month - 1] + (month === 2 && isLeap ? 1 : 0);
        return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= days && hour <= 23 &&
               minute <= 59 && second <= 59;
    }
    // Seconds as --clock-step takes them: a plain decimal number, at most 1e12 either way.
    function isSeconds(text) {
        return /^-?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(text) && Math.abs(Number(text)) <= 1e12;
    }
    // What a bad value in the address means for the page: it is left out.
    const AddressOptions = {
        'clock': { isValid: isMoment,
                   fault: 'not a date and time (YYYY-MM-DDTHH:MM:SS); the clock runs in real time' },
        'clock-step': { isValid: isSeconds,
                        fault: 'not a number of seconds; the clock is not stepped' },
    };

    // The screen's shape on the page, width to height: 4:3 as a monitor showed it, or with
    // square pixels (aspect=square in the address).
    const Aspects = { '4:3': [4, 3], 'square': [ScreenWidth, ScreenHeight] };
    let aspect = Aspects['4:3'];

    // ?NOCOPY&CITY&MAP3&clock=2026-06-21T14:00:01&clock-step=60&aspect=square: bare words are
    // keywords, clock and clock-step the host options of the same names, aspect the page's
    // own. Nothing else is passed on, so no other host option can be given from an address.
    function programArguments(search) {
        const args = [];
        for (const part of search.replace(/^\?/, '').split('&')) {
            if (part === '') continue;
            const equals = part.indexOf('=');
            let name, value;
            try {
                name = decodeURIComponent(equals < 0 ? part : part.slice(0, equals));
                value = equals < 0 ? null : decodeURIComponent(part.slice(equals + 1));
            } catch (error) { // a "%" that begins no escape
                name = '';
            }
            if (name === '') {
                console.warn('quivenal: the URL parameter "' + part + '" is unknown and ignored');
            } else if (value !== null && name === 'aspect') {
                if (Aspects.hasOwnProperty(value))
                    aspect = Aspects[value];
                else
                    say('aspect=' + value + ': not 4:3 or square; the screen is shown 4:3');
            } else if (value !== null && AddressOptions.hasOwnProperty(name)) {
                if (AddressOptions[name].isValid(value))
                    args.push('--' + name + '=' + value);
                else
                    say(name + '=' + value + ': ' + AddressOptions[name].fault);
            } else if (value === null && !name.startsWith('-')) {
                args.push(name);
            } else {
                console.warn('quivenal: the URL parameter "' + part + '" is unknown and ignored');
            }
        }
        return args;
    }

    // The largest area of the screen's shape in the window, centred.
    function screenArea() {
        const width = window.innerWidth, height = window.innerHeight;
        const [across, down] = aspect;
        const areaWidth = Math.min(width, Math.floor(height * across / down));
        const areaHeight = Math.floor(areaWidth * down / across);
        return { left: Math.floor((width - areaWidth) / 2), top: Math.floor((height - areaHeight) / 2),
                 width: areaWidth, height: areaHeight };
    }

    // A whole-number pre-scale that repeats each pixel, then one bilinear step that only
    // shrinks, so every screen pixel keeps an even block of its own colour.
    function drawScreen() {
        const area = screenArea();
        Object.assign(screen.style, { left: area.left + 'px', top: area.top + 'px',
                                      width: area.width + 'px', height: area.height + 'px' });
        const ratio = window.devicePixelRatio || 1;
        const width = Math.max(1, Math.round(area.width * ratio));
        const height = Math.max(1, Math.round(area.height * ratio));
        if (screen.width !== width || screen.height !== height) {
            screen.width = width;
            screen.height = height;
        }
        // Each side its own factor: the smooth step then shrinks on both, and no more pixels
        // are drawn than that needs.
        const across = Math.max(1, Math.ceil(width / ScreenWidth));
        const down = Math.max(1, Math.ceil(height / ScreenHeight));
        if (prescaled.width !== ScreenWidth * across || prescaled.height !== ScreenHeight * down) {
            prescaled.width = ScreenWidth * across;
            prescaled.height = ScreenHeight * down;
        }
        const prescaledContext = prescaled.getContext('2d');
        prescaledContext.imageSmoothingEnabled = false;
        prescaledContext.drawImage(frame, 0, 0, prescaled.width, prescaled.height);
        const screenContext = screen.getContext('2d');
        screenContext.imageSmoothingEnabled = true;
        screenContext.imageSmoothingQuality = 'low'; // bilinear
        screenContext.drawImage(prescaled, 0, 0, width, height);
    }

    // The frame's pixels, 0xRRGGBB words, as the canvas's RGBA bytes: one word a pixel.
    let image = null, imageWords = null;
    function showFrame(pointer, width, height) {
        const pixels = HEAPU32.subarray(pointer >> 2, (pointer >> 2) + width * height);
        if (!image) {
            image = frameContext.createImageData(width, height);
            imageWords = new Uint32Array(image.data.buffer);
        }
        for (let i = 0; i < pixels.length; ++i) {
            const colour = pixels[i];
            imageWords[i] = 0xFF000000 | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >>> 16 & 0xFF);
        }
        frameContext.putImageData(image, 0, 0);
        drawScreen();
        if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
        ++state.frames;
    }

    // The program rests here; input ends a rest that waits for it.
    let wakeRest = null;
    function rest(milliseconds, wakeOnInput) {
        return new Promise(resolve => {
            const done = () => {
                clearTimeout(timer);
                if (wakeRest === done) wakeRest = null;
                resolve();
            };
            const timer = setTimeout(done, Math.max(0, milliseconds));
            if (wakeOnInput) wakeRest = done;
        });
    }
    function wake() {
        if (wakeRest) wakeRest();
    }

    // The speaker: a square wave, heard only once the user has touched the page.
    const speaker = { context: null, oscillator: null, gain: null, frequency: 0 };
    function startAudio() {
        if (speaker.context || !window.AudioContext) return;
        speaker.context = new AudioContext();
        speaker.oscillator = speaker.context.createOscillator();
        speaker.oscillator.type = 'square';
        speaker.gain = speaker.context.createGain();
        speaker.gain.gain.value = 0;
        speaker.oscillator.connect(speaker.gain).connect(speaker.context.destination);
        speaker.oscillator.start();
        state.isAudioOn = true;
        tone(speaker.frequency);
    }
    function tone(frequency) {
        if (frequency > 0) ++state.tones;
        speaker.frequency = frequency;
        if (!speaker.context) return;
        if (frequency > 0) speaker.oscillator.frequency.value = frequency;
        speaker.gain.gain.value = frequency > 0 ? 0.05 : 0;
    }

    let keyName = 0; // a small buffer in the program's memory for a key's name
    const HandledKeys = /^(Escape|Enter|Backspace|Tab|Arrow(Up|Down|Left|Right)|Home|End|Page(Up|Down)|Insert|Delete|F([1-9]|10))$/;
    // Keys the browser keeps for itself: reloading, full screen, its tools.
    const BrowserKeys = /^(F5|F11|F12)$/;
    function onKeyDown(event) {
        startAudio();
        if (!Module.calledRun || state.exitCode !== null || event.metaKey) return;
        if (BrowserKeys.test(event.key) || (event.key.length > 4 && !HandledKeys.test(event.key))) {
            Module._webKeyUp(event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0); // Ctrl or Alt alone
        } else {
            if (!keyName) keyName = Module._malloc(16);
            stringToUTF8(event.key, keyName, 16);
            Module._webKeyDown(keyName, event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0);
            event.preventDefault(); // F1 is the clock's help, not the browser's
        }
        wake();
    }
    function onKeyUp(event) {
        if (!Module.calledRun || state.exitCode !== null) return;
        Module._webKeyUp(event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0);
        wake();
    }

    const ButtonBits = [1, 4, 2]; // the page's left, middle, right as the mouse driver's bits
    function onPointer(event) {
        if (event.type === 'mousedown') {
            startAudio();
            screen.focus();
        }
        if (!Module.calledRun || state.exitCode !== null) return;
        const box = screen.getBoundingClientRect();
        const x = Math.floor((event.clientX - box.left) * ScreenWidth / box.width);
        const y = Math.floor((event.clientY - box.top) * ScreenHeight / box.height);
        const pressed = event.type === 'mousedown' ? (ButtonBits[event.button] || 0) : 0;
        Module._webPointer(x, y, event.buttons & 7, pressed);
        event.preventDefault();
        wake();
    }

    window.Module = {
        arguments: programArguments(location.search),
        print: text => console.log(text),
        // The program's parameters come from the page's address.
        printErr: text => {
            const onThePage = text.replace(/^command line: /, 'address: ');
            console.warn(onThePage);
            say(onThePage);
        },
        onExit: code => {
            state.exitCode = code;
            say('QUIVENAL has ended' + (code ? ' (exit code ' + code + ')' : '') +
                '. Reload the page to start it again.');
        },
        onAbort: what => {
            state.exitCode = -1;
            say('QUIVENAL stopped: ' + what);
        },
        quivenalShowFrame: showFrame,
        quivenalTone: tone,
        quivenalPassEnded: () => ++state.passes,
        quivenalRest: rest,
        quivenalIsLetter: code => /\p{L}/u.test(String.fromCodePoint(code)),
        quivenalIsMark: code => /\p{M}/u.test(String.fromCodePoint(code)),
    };

    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('keyup', onKeyUp);
    for (const type of ['mousemove', 'mousedown', 'mouseup']) screen.addEventListener(type, onPointer);
    screen.addEventListener('contextmenu', event => event.preventDefault());
    window.addEventListener('resize', drawScreen);
    screen.focus();
})();
