#!/usr/bin/env node
// Checks the shipped places against two sources that Debian installs, read where they lie:
//   a gazetteer (libgweather's Locations.xml: cities with their positions and zones), and
//   the time-zone database's zone1970.tab (the position of each zone's principal city).
// It lists every place more than MaxDistanceDeg from every entry of the same name, every
// place whose zone keeps another time than the zone of the same-named entry at its spot, and
// every place that the gazetteer's entries of its name at its spot spell otherwise, accents
// included.
// A listed place that data/SOURCES.md names, with its reason, under "Places the check lists",
// is shown as explained; any other listed place makes the exit code 1.
//
// usage: node checkplaces.mjs --data=DIR --gazetteer=Locations.xml --zones=zone1970.tab
//                             [--explained=SOURCES.md]
import fs from 'node:fs';
import path from 'node:path';

const args = Object.fromEntries(process.argv.slice(2).map((a) => {
    const m = /^--([a-z]+)=(.*)$/.exec(a);
    if (!m) throw new Error(`unknown argument ${a}`);
    return [m[1], m[2]];
}));
for (const name of ['data', 'gazetteer', 'zones'])
    if (!args[name]) throw new Error(`--${name}= is missing`);

const MaxDistanceDeg = 0.5;
// How far around a place that the gazetteer lacks its cities tell the place's time.
const SameTimeDeg = 3;

// Names compared without accents, case, apostrophes or the punctuation between words.
const Unaccented = {'ł': 'l', 'ø': 'o', 'æ': 'ae', 'œ': 'oe', 'ß': 'ss', 'đ': 'd', 'ı': 'i', 'ð': 'd', 'þ': 'th'};
const plain = (name) => name.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase()
    .replace(/[łøæœßđıðþ]/g, (c) => Unaccented[c]).replace(/['\u2019`]/g, '')
    .replace(/[^a-z0-9]+/g, ' ').trim();

// The angle between two places on the sphere, in degrees.
function distanceDeg(a, b) {
    const rad = Math.PI / 180;
    const cosine = Math.sin(a.lat * rad) * Math.sin(b.lat * rad) +
                   Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.cos((a.lon - b.lon) * rad);
    return Math.acos(Math.min(1, Math.max(-1, cosine))) / rad;
}

// ---- The sources --------------------------------------------------------------------------

// The cities of Locations.xml. A city's zone is its own hint, else its state's, else its
// country's only zone; unknown in a country of several zones.
const countryZones = new Map(); // ISO code -> the zones the gazetteer gives the country
function readGazetteer(file) {
    const xml = fs.readFileSync(file, 'utf8').replace(/<!--[\s\S]*?-->/g, '');
    const entries = [];
    const stack = [];
    const tag = /<(\/?)([a-z_-]+)([^>]*?)(\/?)>|([^<]+)/g;
    let text = '';
    for (let m; (m = tag.exec(xml));) {
        if (m[5] !== undefined) { text += m[5]; continue; }
        const [, closing, name, attributes, selfClosing] = m;
        if (!closing) {
            const id = /id="([^"]+)"/.exec(attributes);
            if (name === 'timezone' && id) stack.findLast((e) => e.name === 'country')?.zones.push(id[1]);
            if (selfClosing) continue;
            stack.push({name, attributes, zones: []});
            text = '';
            continue;
        }
        const element = stack.pop();
        const parent = stack.at(-1);
        const value = text.trim();
        text = '';
        if (!parent) continue;
        if ((name === '_name' || (name === 'name' && !/xml:lang/.test(element.attributes))) &&
            parent.label === undefined)
            parent.label = value;
        else if (name === 'coordinates') parent.coordinates = value.split(/\s+/).map(Number);
        else if (name === 'tz-hint') parent.hint = value;
        else if (name === 'iso-code') parent.iso = value;
        if (name === 'country' && element.iso) countryZones.set(element.iso, element.zones);
        if (name === 'city' && element.coordinates) {
            const country = stack.findLast((e) => e.name === 'country');
            const state = stack.findLast((e) => e.name === 'state');
            // A country's own hint is only its main zone where it has several.
            const zone = element.hint ?? state?.hint ??
                         (country?.zones.length === 1 ? country.zones[0] : null);
            entries.push({source: 'Locations.xml', name: element.label,
                          lat: element.coordinates[0], lon: element.coordinates[1], zone,
                          country: country?.iso});
        }
    }
    return entries;
}

// zone1970.tab: "codes <tab> +DDMM[SS]+DDDMM[SS] <tab> Zone/Principal_City <tab> ...".
function readZoneTable(file) {
    const sexagesimal = (sign, digits) => {
        const degrees = Number(digits.slice(0, digits.length % 2 ? 3 : 2));
        const rest = digits.slice(digits.length % 2 ? 3 : 2);
        const minutes = Number(rest.slice(0, 2)), seconds = Number(rest.slice(2) || 0);
        return (sign === '-' ? -1 : 1) * (degrees + minutes / 60 + seconds / 3600);
    };
    const entries = [];
    for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
        if (!line || line.startsWith('#')) continue;
        const [codes, position, zone] = line.split('\t');
        const m = /^([+-])(\d{4,6})([+-])(\d{5,7})$/.exec(position);
        if (!m) continue;
        entries.push({source: 'zone1970.tab', name: zone.split('/').pop().replace(/_/g, ' '),
                      lat: sexagesimal(m[1], m[2]), lon: sexagesimal(m[3], m[4]), zone,
                      countries: codes.split(',')});
    }
    return entries;
}

// ---- Zones compared by the time they keep -------------------------------------------------

// The offsets of a zone at every 6 hours of 2026 and 2027, as one text: two zones of the same
// text keep the same time.
const signatures = new Map();
function zoneSignature(zone) {
    if (signatures.has(zone)) return signatures.get(zone);
    let signature = null;
    try {
        const format = new Intl.DateTimeFormat('en-US', {timeZone: zone, timeZoneName: 'longOffset'});
        const offsets = [];
        for (let t = Date.UTC(2026, 0, 1); t < Date.UTC(2028, 0, 1); t += 6 * 3600e3)
            offsets.push(format.formatToParts(t).find((p) => p.type === 'timeZoneName').value);
        signature = offsets.join(' ');
    } catch {
        signature = null; // a zone this machine does not know
    }
    signatures.set(zone, signature);
    return signature;
}

// ---- The shipped data ---------------------------------------------------------------------

function readKeys(dir) {
    const keys = new Map();
    for (const line of fs.readFileSync(path.join(dir, 'quconfig.dat'), 'utf8').split('\n')) {
        const m = /^TZ (\S+) (\S+)$/.exec(line);
        if (m) keys.set(m[1], m[2]);
    }
    return keys;
}

// Every place line of the place files: file, line number, position, name and zone key.
function readPlaces(dir) {
    const places = [];
    const files = fs.readdirSync(dir).filter((f) => /^(qui\d+|quivenal)\.dat$/i.test(f)).sort();
    for (const file of files) {
        const lines = fs.readFileSync(path.join(dir, file), 'utf8').split('\n');
        lines.forEach((line, index) => {
            const m = /^(\S+) (\S+) (.+?)(?: !(\S*)(?: \*?(\S+))?)?$/.exec(line);
            if (index === 0 || !m) return;
            places.push({file, line: index + 1, lat: Number(m[1]), lon: Number(m[2]),
                         name: m[3], key: m[5]});
        });
    }
    return places;
}

// "- `Name` (`file`, `file`): why" lines of the section "Places the check lists"; the file
// `*` stands for every file.
function readExplained(file) {
    const explained = new Map();
    if (!file) return explained;
    const text = fs.readFileSync(file, 'utf8');
    const section = /^#+ Places the check lists\n([\s\S]*?)(?=^#|(?![\s\S]))/m.exec(text);
    if (!section) return explained;
    for (const m of section[1].matchAll(/^- `([^`]+)` \(([^)]+)\): (.+)$/gm))
        for (const f of m[2].matchAll(/`([^`]+)`/g)) explained.set(`${m[1]}|${f[1]}`, m[3]);
    return explained;
}

// ---- The check ----------------------------------------------------------------------------

const sources = [...readGazetteer(args.gazetteer), ...readZoneTable(args.zones)];
const byName = new Map();
for (const entry of sources) {
    const key = plain(entry.name ?? '');
    if (!byName.has(key)) byName.set(key, []);
    byName.get(key).push(entry);
}
const keys = readKeys(args.data);
const explained = readExplained(args.explained);
const places = readPlaces(args.data);

// Two names that differ by at most two letters: one is likely the other misspelt.
function isNearlySame(a, b) {
    if (Math.abs(a.length - b.length) > 2) return false;
    let row = Array.from({length: b.length + 1}, (_, j) => j);
    for (let i = 1; i <= a.length; ++i) {
        const next = [i];
        for (let j = 1; j <= b.length; ++j)
            next[j] = Math.min(row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] !== b[j - 1]));
        row = next;
    }
    return row[b.length] <= 2;
}

const gazetteer = sources.filter((e) => e.source === 'Locations.xml');
const nearestOf = (place, entries) => entries.map((e) => ({e, d: distanceDeg(place, e)}))
    .sort((a, b) => a.d - b.d)[0];

// How the gazetteer spells the place: its entries of the same name, without regard to accents,
// case and punctuation, within MaxDistanceDeg.
const gazetteerSpellingsAt = (place) => [...new Set((byName.get(plain(place.name)) ?? [])
    .filter((e) => e.source === 'Locations.xml' && distanceDeg(place, e) <= MaxDistanceDeg)
    .map((e) => e.name.normalize('NFC')))];

const format = (v) => v.toFixed(2);
const at = (e) => `${e.name} of ${e.source} (${format(e.lat)} ${format(e.lon)})`;
const inCountry = (e, country) => (e.countries ? e.countries.includes(country) : e.country === country);
const findings = [];
let compared = 0, zonesCompared = 0;
for (const place of places) {
    const where = `${place.file}:${place.line}: ${place.name} (${format(place.lat)} ${format(place.lon)})`;
    const list = (text) => findings.push({place, text: `${where} ${text}`});
    const closest = nearestOf(place, gazetteer);
    const sameNamed = nearestOf(place, byName.get(plain(place.name)) ?? []);
    let spot = null;
    if (sameNamed && sameNamed.d <= MaxDistanceDeg) {
        ++compared;
        spot = sameNamed.e;
        const spellings = gazetteerSpellingsAt(place);
        if (spellings.length && !spellings.includes(place.name.normalize('NFC')))
            list(`is spelled ${spellings.join(' or ')} in Locations.xml`);
    } else if (sameNamed && closest && inCountry(sameNamed.e, closest.e.country)) {
        // A same-named entry of the place's own country (that of the gazetteer's city nearest
        // to it) is this place; one abroad is another place of that name.
        ++compared;
        list(`is ${sameNamed.d.toFixed(1)} degrees from ${at(sameNamed.e)}`);
        continue;
    } else if (closest && closest.d <= MaxDistanceDeg &&
               isNearlySame(plain(place.name), plain(closest.e.name))) {
        list(`is named ${closest.e.name} in ${closest.e.source}, ${closest.d.toFixed(2)} degrees away`);
        continue;
    }
    if (!place.key) continue;
    // The time of the spot: that of the same-named entry, else the one that every city within
    // SameTimeDeg keeps, when there are two or more, all of known zone, and they keep one.
    let spotZone = spot?.zone;
    let spotText = spot ? at(spot) : '';
    if (!spotZone) {
        const around = gazetteer.filter((e) => distanceDeg(place, e) <= SameTimeDeg);
        const times = new Set(around.map((e) => e.zone && zoneSignature(e.zone)));
        if (around.length >= 2 && times.size === 1 && around[0].zone) {
            spotZone = around[0].zone;
            spotText = `every city of Locations.xml within ${SameTimeDeg} degrees`;
        }
    }
    if (!spotZone) continue;
    const zone = keys.get(place.key);
    ++zonesCompared;
    if (!zone || zoneSignature(zone) !== zoneSignature(spotZone))
        list(`keeps the time of ${place.key} (${zone ?? 'no zone'}); ${spotText} is in ${spotZone}`);
}

let unexplained = 0;
for (const {place, text} of findings) {
    const why = explained.get(`${place.name}|${place.file}`) ?? explained.get(`${place.name}|*`);
    if (why) {
        console.log(`${text}; explained: ${why}`);
    } else {
        console.log(text);
        ++unexplained;
    }
}
console.log(`${places.length} places, ${compared} with a same-named entry, ${zonesCompared} ` +
            `zones compared: ${findings.length} listed, ${unexplained} without a reason`);
process.exit(unexplained ? 1 : 0);
