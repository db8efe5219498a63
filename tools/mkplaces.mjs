#!/usr/bin/env node
// Makes the shipped place files and configuration from the city-timezones gazetteer:
//   quivenal.dat    the world map's cities (first line LOCAL, home Greenwich first)
//   qui<n>.dat      the cities of each regional map n of maps.txt
//   quconfig.dat    names and markers on, the local zone, and one TZ line per zone key used
// Cities are chosen largest first, keeping only those whose label the clock can place
// without meeting an earlier label or marker, so every map stays readable.
//
// usage: node mkplaces.mjs --cities=cityMap.json --maps=maps.txt --output=DIR
import fs from 'node:fs';
import path from 'node:path';

const args = Object.fromEntries(process.argv.slice(2).map((a) => {
    const m = /^--([a-z]+)=(.*)$/.exec(a);
    if (!m) throw new Error(`unknown argument ${a}`);
    return [m[1], m[2]];
}));
for (const name of ['cities', 'maps', 'output'])
    if (!args[name]) throw new Error(`--${name}= is missing`);

// ---- The screen and the clock's label placement -------------------------------------------

const MaxX = 639;
const MaxY = 349;
const MapAreaBottom = 321; // with the full legend, the default
const LabelHeight = 8;     // the default 8-pixel font
const TimeSpaces = '      ';
const MaxZoneKeys = 75;    // the zone table holds 80; LOCAL and some room for the user
const MaxLineLength = 80;

function roundHalfEven(v) {
    const r = Math.round(v);
    return Math.abs(v % 1) === 0.5 && r % 2 !== 0 ? r - 1 : r;
}

function projection(map) {
    const lonLow = map.east > 180 ? map.west : -180;
    return {
        map,
        lonLow,
        lonHigh: lonLow + 360,
        scaleX: (MaxX + 1) / (map.east - map.west),
        scaleY: (MaxY + 1) / (map.north - map.south),
    };
}

function wrapLongitude(p, lon) {
    while (lon > p.lonHigh) lon -= 360;
    while (lon < p.lonLow) lon += 360;
    return lon;
}

const clamp = (v, max) => Math.min(Math.max(v, 0), max);
const toX = (p, lon) => clamp(roundHalfEven((wrapLongitude(p, lon) - p.map.west) * p.scaleX), MaxX);
const toY = (p, lat) => clamp(roundHalfEven((p.map.north - lat) * p.scaleY), MaxY);

// The four label positions of the clock: right, left, below, above.
function labelCorner(position, x, y, w, h) {
    switch (position) {
    case 1: return [x + 7, y - Math.trunc(h / 2)];
    case 2: return [x - 7 - 2 * Math.trunc(w / 2), y - Math.trunc(h / 2)];
    case 3: return [x - Math.trunc(w / 2), y + 4];
    default: return [x - Math.trunc(w / 2), y - 12];
    }
}

const boxesMeet = (a, b) => a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;

// Where a label may go so that the clock puts it there too: at the position its option letter
// names, inside the map area, not meeting an earlier label. Beyond the clock's own rule, a
// label must not cover an earlier marker, its marker must not lie under an earlier label or
// close to an earlier marker, and the cross must be one the clock draws (not at the very edge).
// The result is the free boxes by position (1 to 4), or null when the marker itself is refused.
function freeLabelBoxes(layout, x, y, text) {
    if (!(x > 0 && x < MaxX && y > 0 && y < MapAreaBottom)) return null;
    if (y <= 3 || y >= MaxY - 3 || x <= 4 || x >= MaxX - 4) return null;
    const marker = {x1: x - 4, y1: y - 3, x2: x + 4, y2: y + 3};
    const near = {x1: x - 7, y1: y - 5, x2: x + 7, y2: y + 5};
    if (layout.markers.some((m) => boxesMeet(m, near))) return null;
    if (layout.labels.some((l) => boxesMeet(l, marker))) return null;
    const w = 8 * text.length, h = LabelHeight;
    const boxes = [];
    for (let position = 1; position <= 4; ++position) {
        const [xl, yl] = labelCorner(position, x, y, w, h);
        if (yl <= 0 || xl <= 0 || yl + h >= MapAreaBottom || xl + w >= MaxX) continue;
        const box = {x1: xl, y1: yl, x2: xl + w, y2: yl + h, position, marker, text};
        if (layout.labels.some((l) => boxesMeet(l, box))) continue;
        if (layout.markers.some((m) => boxesMeet(m, box))) continue;
        boxes.push(box);
    }
    return boxes.length ? boxes : null;
}

// Of the free boxes, the one that covers the fewest markers of the cities still to come
// (earlier positions first on a tie); it is taken into the layout.
function chooseBox(layout, boxes, upcoming) {
    let best = null, bestCost = Infinity;
    for (const box of boxes) {
        const grown = {x1: box.x1 - 4, y1: box.y1 - 4, x2: box.x2 + 4, y2: box.y2 + 4};
        const cost = upcoming.filter((u) => u.x >= grown.x1 && u.x <= grown.x2 &&
                                            u.y >= grown.y1 && u.y <= grown.y2).length;
        if (cost < bestCost) { best = box; bestCost = cost; }
    }
    layout.labels.push(best);
    layout.markers.push(best.marker);
    return best;
}

const PositionLetter = ['', '', 'L', 'B', 'A'];

// ---- Time zones: zones that keep the same time through 2026 and 2027 share one key ---------

const offsetFormats = new Map();
function offsetMinutes(zone, t) {
    let f = offsetFormats.get(zone);
    if (!f) {
        f = new Intl.DateTimeFormat('en-US', {timeZone: zone, timeZoneName: 'longOffset'});
        offsetFormats.set(zone, f);
    }
    const name = f.formatToParts(t).find((part) => part.type === 'timeZoneName').value;
    const m = /^GMT(?:([+-])(\d\d):(\d\d))?$/.exec(name);
    if (!m) throw new Error(`unexpected offset ${name} of ${zone}`);
    return m[1] ? (m[1] === '-' ? -1 : 1) * (Number(m[2]) * 60 + Number(m[3])) : 0;
}

// The offsets of a zone and the hours at which they change, from 2026 to the end of 2027.
const signatures = new Map();
function zoneSignature(zone) {
    if (signatures.has(zone)) return signatures.get(zone);
    const hour = 3600e3, step = 6 * hour;
    const start = Date.UTC(2026, 0, 1), end = Date.UTC(2028, 0, 1);
    let previous = offsetMinutes(zone, start);
    const parts = [String(previous)];
    for (let t = start + step; t <= end; t += step) {
        const now = offsetMinutes(zone, t);
        if (now === previous) continue;
        let changeAt = t;
        for (let u = t - step + hour; u <= t; u += hour)
            if (offsetMinutes(zone, u) !== previous) { changeAt = u; break; }
        parts.push(`${changeAt / hour}:${now}`);
        previous = now;
    }
    const signature = parts.join(' ');
    signatures.set(zone, signature);
    return signature;
}

// ---- Cities -------------------------------------------------------------------------------

// Names as the gazetteer spells them that are misspelt or not the usual English name; a key
// "name|country" renames the city of that country only.
const Renames = {
    'Shenyeng': 'Shenyang', 'Kobenhavn': 'Copenhagen', 'Rangoon': 'Yangon', 'Xian': "Xi'an",
    'Shijianzhuang': 'Shijiazhuang', 'Ujungpandang': 'Makassar', 'Mudangiang': 'Mudanjiang',
    'Jianmen': 'Jiangmen', 'Jullundur': 'Jalandhar', 'Ft. Worth': 'Fort Worth',
    'Ndjamena': "N'Djamena", 'Banghazi': 'Benghazi', 'Sholapur': 'Solapur', 'Nasik': 'Nashik',
    'Haora': 'Howrah', 'Hims': 'Homs', 'Washington, D.C.': 'Washington',
    'Tel Aviv-Yafo': 'Tel Aviv', "Puch'on": 'Bucheon', 'Songnam': 'Seongnam', 'El Giza': 'Giza',
    'Makkah': 'Mecca', 'Ad Damman': 'Dammam', 'Dnipropetrovsk': 'Dnipro', 'Kelang': 'Klang',
    'Bhubaneshwar': 'Bhubaneswar', 'Vishakhapatnam': 'Visakhapatnam', 'Odessa': 'Odesa',
    'Sanaa': "Sana'a",
    'Tanjungkarang-Telubketung': 'Bandar Lampung', 'Wanxian': 'Wanzhou', 'Masan': 'Changwon',
    'Chhatrapati Sambhajinagar': 'Aurangabad', 'Thiruvananthapuram': 'Trivandrum',
    'Koln': 'Cologne', 'Århus': 'Aarhus', 'Munchen': 'Munich', 'Goteborg': 'Gothenburg',
    'Al Kuwayt': 'Kuwait City', 'Kuwait': 'Kuwait City',
    'Ar Riyad': 'Riyadh',
    'Bombay': 'Mumbai', 'Calcutta': 'Kolkata', 'Agana': 'Hagatna', 'Bandjarmasin': 'Banjarmasin',
    'Antwerpen': 'Antwerp', 'Brugge': 'Bruges', 'Gent': 'Ghent', 'Bur Said': 'Port Said',
    'El Mansura': 'Mansoura', 'Icel': 'Mersin', 'Jiaojing': 'Jiaojiang', 'Lvov': 'Lviv',
    'Niyala': 'Nyala', 'Sevastapol': 'Sevastopol', 'Trablous': 'Tripoli',
    'Vinnytsya': 'Vinnytsia', 'Zaporizhzhya': 'Zaporizhzhia', 'Homyel': 'Gomel',
    'Vitsyebsk': 'Vitebsk', 'Saidu': 'Saidu Sharif', 'Hyeson': 'Hyesan',
    'Al Ladhiqiyah': 'Latakia', 'An Najaf': 'Najaf', 'Al Hillah': 'Hillah', 'At Taif': 'Taif',
    'Al Hufuf': 'Hofuf', 'San-Pedro': 'San Pedro', 'Mt. Hagen': 'Mount Hagen',
    'Mt. Shasta': 'Mount Shasta', 'Stoke': 'Stoke-on-Trent', 'Yoshkar Ola': 'Yoshkar-Ola',
    'Nurnberg': 'Nuremberg', 'Kota Baharu': 'Kota Bharu', 'St.-Jerome': 'Saint-Jerome',
    'Lupanshui': 'Liupanshui', 'Velikiy Novgorod': 'Veliky Novgorod',
    'Velikiy Ustyug': 'Veliky Ustyug', 'Umtata': 'Mthatha',
    // a name spelt wrongly in one country only
    'Grand Prairie|CA': 'Grande Prairie',
};

// Old names of zones that the database keeps as aliases, and zones the gazetteer gives
// cities that keep another zone's time.
const CurrentZoneNames = {
    'Asia/Rangoon': 'Asia/Yangon', 'America/Godthab': 'America/Nuuk',
    'Asia/Katmandu': 'Asia/Kathmandu', 'Asia/Saigon': 'Asia/Ho_Chi_Minh',
    'Europe/Kiev': 'Europe/Kyiv', 'Asia/Calcutta': 'Asia/Kolkata',
    'America/Buenos_Aires': 'America/Argentina/Buenos_Aires',
};
const ZoneOfCity = {'Lhasa|CN': 'Asia/Shanghai', 'Punta Arenas|CL': 'America/Punta_Arenas',
                    'Maoming|CN': 'Asia/Shanghai'};

// Entries that repeat a city's name and people at a position far from it: the city itself is
// listed again where it lies.
const MisplacedEntries = new Set(['Vila Velha|3.22|-51.22', 'Natal|-6.98|-60.27']);

// The spelling of the places' own people for cities on the maps whose name the gazetteer
// writes without its accents (or some of them); a key "name|country" is the city of that
// country only.
const Spellings = {
    'Alesund': 'Ålesund', 'Asuncion': 'Asunción', 'Bahia Blanca': 'Bahía Blanca',
    'Belem': 'Belém', 'Bogota': 'Bogotá', 'Boke': 'Boké', 'Borlange': 'Borlänge',
    'Bouake': 'Bouaké', 'Brasilia': 'Brasília', 'Ca Mau': 'Cà Mau', 'Camaguey': 'Camagüey',
    'Cancun': 'Cancún', 'Ciudad Constitucion': 'Ciudad Constitución',
    'Ciudad Juarez': 'Ciudad Juárez', 'Coban': 'Cobán', 'Concepcion': 'Concepción',
    'Copiapo': 'Copiapó', 'Cordoba': 'Córdoba', 'Cuiaba': 'Cuiabá', 'Dusseldorf': 'Düsseldorf',
    'Florianopolis': 'Florianópolis', 'Foz do Iguacu': 'Foz do Iguaçu', 'Furth': 'Fürth',
    'Gavle': 'Gävle', 'Giessen': 'Gießen', 'Goiania': 'Goiânia', 'Gonaives': 'Gonaïves',
    'Gottingen': 'Göttingen', 'Guantanamo': 'Guantánamo', 'Gueckedou': 'Guéckédou',
    'Hagatna': 'Hagåtña', 'Holguin': 'Holguín', 'Juchitan': 'Juchitán',
    'Jyvaskyla': 'Jyväskylä', 'Labe': 'Labé', 'Leon': 'León', 'Liege': 'Liège',
    'Linkoping': 'Linköping', 'Lome': 'Lomé', 'Lubeck': 'Lübeck', 'Lulea': 'Luleå',
    'Macapa': 'Macapá', 'Malaga': 'Málaga', 'Mazatlan': 'Mazatlán', 'Merida': 'Mérida',
    'Monteria': 'Montería', 'Montreal': 'Montréal', 'Munster': 'Münster', 'Nema': 'Néma',
    'Noumea': 'Nouméa', 'Nzerekore': 'Nzérékoré', 'Osnabruck': 'Osnabrück', 'Parnu': 'Pärnu',
    'Pinar del Rio': 'Pinar del Río', 'Pointe-a-Pitre': 'Pointe-à-Pitre', 'Quebec': 'Québec',
    'Rondonopolis': 'Rondonópolis', 'Saarbrucken': 'Saarbrücken', 'Sao Paulo': 'São Paulo',
    'Saint-Jerome': 'Saint-Jérôme', 'San Miguel de Tucuman': 'San Miguel de Tucumán',
    'Segou': 'Ségou', 'Torreon': 'Torreón', 'Uberlandia': 'Uberlândia', 'Umea': 'Umeå',
    'Vitoria': 'Vitória', 'Vitoria da Conquista': 'Vitória da Conquista',
    'Wurzburg': 'Würzburg', 'Brasov': 'Brașov', 'Chisinau': 'Chișinău', 'Galati': 'Galați',
    'Gdansk': 'Gdańsk', 'Lodz': 'Łódź', 'Nis': 'Niš', 'Poznan': 'Poznań',
    'Ribeirao Preto': 'Ribeirão Preto', 'Riga': 'Rīga', 'Siauliai': 'Šiauliai',
    'Thessaloniki': 'Thessaloníki', 'Timisoara': 'Timișoara', 'Wroclaw': 'Wrocław',
    'San Jose|CR': 'San José', 'Bialystok': 'Białystok', 'Klaipeda': 'Klaipėda',
    'Rezekne': 'Rēzekne', 'Diyarbakir': 'Diyarbakır', 'Eskisehir': 'Eskişehir',
    'Izmir': 'İzmir', 'Can Tho': 'Cần Thơ', 'Da Nang': 'Đà Nẵng', 'Qui Nhon': 'Quy Nhơn',
};

// ---- The letters the clock shows: code page 437's and those of its glyph files --------------

// Its upper half, as the clock maps it from UTF-8.
const Cp437Upper = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
                   '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■';
const PlainForms = {'ł': 'l', 'Ł': 'L', 'ø': 'o', 'Ø': 'O', 'đ': 'd', 'Đ': 'D', 'ð': 'd',
                    'Ð': 'D', 'ħ': 'h', 'Ħ': 'H', 'ı': 'i', 'ŧ': 't', 'Ŧ': 'T', 'ŋ': 'n',
                    'Ŋ': 'N', 'ŀ': 'l', 'Ŀ': 'L', 'œ': 'o', 'Œ': 'O', 'ĸ': 'k', '\u00a0': ' ',
                    '\u2018': "'", '\u2019': "'", '\u02bc': "'", '\u201c': '"', '\u201d': '"',
                    '\u2010': '-', '\u2011': '-', '\u2013': '-', '\u2014': '-'};
const inCp437 = (c) => (c >= ' ' && c <= '~') || Cp437Upper.includes(c);

// The letters of the glyph files of the two fonts of names, beside the place files.
const glyphLetters = new Set();
for (const file of ['14x9.glyphs', '8x8.glyphs'])
    for (const m of fs.readFileSync(path.join(args.output, file), 'utf8')
        .matchAll(/^U\+([0-9A-F]{4,6})\b/gm))
        glyphLetters.add(String.fromCodePoint(parseInt(m[1], 16)));
const isShown = (c) => inCp437(c) || glyphLetters.has(c);

// A name as the clock shows it: each character that neither code page 437 nor the glyph
// files hold becomes the nearest letter without its accent (a double acute becomes a
// diaeresis), else "?", as the clock reads such a character.
function shownForm(name) {
    return [...name.normalize('NFC')].map((c) => {
        if (isShown(c)) return c;
        if (PlainForms[c]) return PlainForms[c];
        const [base, mark] = [...c.normalize('NFD')];
        if (mark === '\u030b') {
            const withDiaeresis = (base + '\u0308').normalize('NFC');
            if (inCp437(withDiaeresis)) return withDiaeresis;
        }
        if (base !== c && inCp437(base) && /\p{L}/u.test(base)) return base;
        return PlainForms[base] ?? '?';
    }).join('');
}

const ascii = (text) => [...text.normalize('NFD').replace(/[\u0300-\u036f]/g, '')]
    .map((c) => PlainForms[c] ?? c).join('');

function displayName(city) {
    // The gazetteer's own spelling, accents kept, with the renames and then the spellings
    // above.
    const raw = city.city.normalize('NFC');
    const plain = ascii(raw);
    const renamed = Renames[`${raw}|${city.iso2}`] ?? Renames[`${plain}|${city.iso2}`] ??
                    Renames[raw] ?? Renames[plain] ?? raw;
    const name = Spellings[`${ascii(renamed)}|${city.iso2}`] ?? Spellings[ascii(renamed)] ?? renamed;
    return shownForm(name.replace(/\s+/g, ' ').trim());
}

function readCities(file) {
    const all = JSON.parse(fs.readFileSync(file, 'utf8'));
    const cities = [];
    for (const c of all) {
        const name = displayName(c);
        // Names whose characters the place file could not hold as they are.
        if (!/^\p{L}[\p{L} .'-]*$/u.test(name) || name.length > 24) continue;
        if (!(c.pop > 0) || !c.timezone) continue;
        if (MisplacedEntries.has(`${name}|${c.lat.toFixed(2)}|${c.lng.toFixed(2)}`)) continue;
        const zone = ZoneOfCity[`${name}|${c.iso2}`] ?? CurrentZoneNames[c.timezone] ?? c.timezone;
        cities.push({name, lat: c.lat, lon: c.lng, pop: c.pop, zone, country: c.iso2});
    }
    cities.sort((a, b) => b.pop - a.pop || a.name.localeCompare(b.name));
    // The same name twice close together is one city listed twice.
    const kept = [];
    for (const c of cities)
        if (!kept.some((k) => k.name === c.name && Math.abs(k.lat - c.lat) < 1 &&
                              Math.abs(k.lon - c.lon) < 1))
            kept.push(c);
    return kept;
}

function readMaps(file) {
    return fs.readFileSync(file, 'utf8').split('\n')
        .filter((line) => line.trim() && !line.startsWith('#'))
        .map((line) => {
            const [number, north, south, west, east, flags, ...title] = line.trim().split(/\s+/);
            return {number: Number(number), north: Number(north), south: Number(south),
                    west: Number(west), east: Number(east), flags, title: title.join(' ')};
        });
}

// ---- Zone keys ----------------------------------------------------------------------------

// One key per group of zones of one region of the database (Europe, Africa, America, ...)
// that keep the same time, named after the group's zone with the most people in the gazetteer,
// which is the zone the configuration follows. When the keys run out, a city takes the key of
// a zone of another region that keeps the same time.
// Zones outside Europe's part of the database that keep European rules.
const EuropeanZones = new Set(['Africa/Ceuta', 'Atlantic/Canary', 'Atlantic/Madeira',
                               'Atlantic/Faroe', 'Asia/Nicosia', 'Asia/Famagusta']);
const regionOf = (zone) => EuropeanZones.has(zone) ? 'Europe' : zone.split('/')[0];

function makeZoneKeys(cities) {
    const signatureOf = (zone) => {
        try {
            return zoneSignature(zone);
        } catch {
            return null; // a zone this machine's database does not know
        }
    };
    const people = new Map(); // group -> zone -> people
    for (const c of cities) {
        const signature = signatureOf(c.zone);
        if (!signature) continue;
        const group = `${signature}|${regionOf(c.zone)}`;
        if (!people.has(group)) people.set(group, new Map());
        const zones = people.get(group);
        zones.set(c.zone, (zones.get(c.zone) ?? 0) + c.pop);
    }
    const representative = (group) =>
        [...people.get(group)].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0]))[0][0];
    const keys = new Map();  // group -> key, in the order first used
    const zoneOfKey = new Map();
    const used = new Set(['LOCAL']);
    return {
        keys,
        zoneOfKey,
        keyFor(city) {
            const signature = signatureOf(city.zone);
            if (!signature) return null;
            const group = `${signature}|${regionOf(city.zone)}`;
            if (keys.has(group)) return keys.get(group);
            if (keys.size >= MaxZoneKeys) {
                for (const [g, key] of keys) if (g.startsWith(signature + '|')) return key;
                return null;
            }
            const zone = people.has(group) ? representative(group) : city.zone;
            const letters = zone.split('/').pop().replace(/[^A-Za-z]/g, '').toUpperCase();
            let key = letters.slice(0, 7);
            for (let n = 2; used.has(key); ++n) key = letters.slice(0, 6) + n;
            used.add(key);
            keys.set(group, key);
            zoneOfKey.set(key, zone);
            return key;
        },
    };
}

// ---- Place files --------------------------------------------------------------------------

const Greenwich = {name: 'Greenwich', lat: 51.48, lon: 0, zone: 'Europe/London', country: 'GB'};

const degrees = (v) => {
    const text = v.toFixed(2).replace(/\.?0+$/, '');
    return text === '-0' ? '0' : text;
};

function placeLine(city, options, key) {
    let line = `${degrees(city.lat)} ${degrees(city.lon)} ${city.name}`;
    if (options || key) line += ` !${options}`;
    if (key) line += ` ${key}`;
    if (line.length > MaxLineLength) throw new Error(`line too long: ${line}`);
    return line;
}

const Lookahead = 40;

// The largest city of each zone on a map shows its local time (on the world map all do), so
// that the map shows the times of the world without crowding out the names.
function placeFile(map, cities, zones, maxPlaces) {
    const p = projection(map);
    // The corner where SHOWMN writes the map's number and title (8 x 14 font, top row 1) stays
    // free, so that the title never covers a name.
    const title = `${map.number} ${map.title}`;
    const titleBox = {x1: MaxX - 8 * title.length - 2, y1: 1, x2: MaxX, y2: 15};
    const layout = {labels: [], markers: [titleBox]};
    const timeShown = new Set();
    const everyTime = map.number === 1;
    const lines = ['LOCAL'];
    const homeKey = zones.keyFor(Greenwich);
    // The home place comes first whether or not it lies on this map.
    const home = {x: toX(p, Greenwich.lon), y: toY(p, Greenwich.lat)};
    const homeBoxes = freeLabelBoxes(layout, home.x, home.y, Greenwich.name + TimeSpaces);
    // Without a position letter the clock takes the first free position.
    if (homeBoxes) chooseBox(layout, [homeBoxes[0]], []);
    lines.push(placeLine(Greenwich, 'Y', homeKey));
    timeShown.add(homeKey);
    const onMap = cities.filter((c) => {
        if (c.lat > map.north || c.lat < map.south) return false;
        const lon = wrapLongitude(p, c.lon);
        if (lon < map.west || lon > map.east) return false;
        return !(Math.abs(c.lat - Greenwich.lat) < 0.3 && Math.abs(c.lon - Greenwich.lon) < 0.5);
    }).map((c) => {
        // Placed where the clock puts it: at the position as the file writes it.
        const lat = Number(degrees(c.lat)), lon = Number(degrees(c.lon));
        return {...c, lat, lon, x: toX(p, lon), y: toY(p, lat)};
    });
    let placed = 0;
    for (let i = 0; i < onMap.length && placed < maxPlaces; ++i) {
        const c = onMap[i];
        const upcoming = onMap.slice(i + 1, i + 1 + Lookahead);
        const candidate = zones.keyFor(c);
        let key = candidate && (everyTime || !timeShown.has(candidate)) ? candidate : null;
        let boxes = freeLabelBoxes(layout, c.x, c.y, c.name + (key ? TimeSpaces : ''));
        if (!boxes && key && !everyTime) {
            key = null;
            boxes = freeLabelBoxes(layout, c.x, c.y, c.name);
        }
        if (!boxes) continue;
        const box = chooseBox(layout, boxes, upcoming);
        if (key) timeShown.add(key);
        lines.push(placeLine(c, PositionLetter[box.position], key));
        ++placed;
    }
    return {lines, layout};
}

// The world map's cities, best known first: the ones whose labels fit are kept.
const WorldCities = [
    'New York|US', 'Tokyo|JP', 'Moscow|RU', 'Beijing|CN', 'Sydney|AU', 'Los Angeles|US',
    'Cairo|EG', 'Rio de Janeiro|BR', 'Mumbai|IN', 'Mexico City|MX', 'Buenos Aires|AR',
    'Johannesburg|ZA', 'Singapore|SG', 'Hong Kong|HK', 'Delhi|IN', 'Istanbul|TR', 'Lagos|NG',
    'Nairobi|KE', 'Dubai|AE', 'Chicago|US', 'Tehran|IR', 'Bangkok|TH', 'Jakarta|ID', 'Lima|PE',
    'Santiago|CL', 'Honolulu|US', 'Anchorage|US', 'Vancouver|CA', 'Reykjavik|IS',
    'Cape Town|ZA', 'Perth|AU', 'Auckland|NZ', 'Karachi|PK', 'Seoul|KR', 'Manila|PH',
    'Paris|FR', 'Madrid|ES', 'Rome|IT', 'Berlin|DE', 'Stockholm|SE', 'Athens|GR',
    'Kinshasa|CD', 'Addis Ababa|ET', 'Riyadh|SA', 'Baghdad|IQ', 'Tashkent|UZ',
    'Novosibirsk|RU', 'Yakutsk|RU', 'Vladivostok|RU', 'Magadan|RU', 'Irkutsk|RU',
    'Yekaterinburg|RU', 'Denver|US', 'Miami|US', 'Houston|US', 'Montreal|CA', 'Halifax|CA',
    'Havana|CU', 'Bogota|CO', 'Caracas|VE', 'Manaus|BR', 'Sao Paulo|BR', 'Dakar|SN',
    'Casablanca|MA', 'Algiers|DZ', 'Luanda|AO', 'Kabul|AF', 'Kathmandu|NP', 'Dhaka|BD',
    'Yangon|MM', 'Ulaanbaatar|MN', 'Almaty|KZ', 'Suva|FJ', 'Papeete|PF', 'Noumea|NC',
    'Port Moresby|PG', 'Darwin|AU', 'Nuuk|GL', 'Yellowknife|CA', 'Whitehorse|CA',
    'Murmansk|RU', 'Norilsk|RU', 'Tiksi|RU', 'Anadyr|RU', 'Punta Arenas|CL', 'Ushuaia|AR',
    'Lhasa|CN', 'Urumqi|CN', 'Antananarivo|MG', 'Kolkata|IN', 'Shanghai|CN',
];

function worldCities(cities) {
    return WorldCities.map((entry) => {
        const [name, country] = entry.split('|');
        const city = cities.find((c) => ascii(c.name) === name && c.country === country);
        if (!city) throw new Error(`${entry} is not in the gazetteer`);
        return city;
    });
}

// ---- Main ---------------------------------------------------------------------------------

const cities = readCities(args.cities);
const maps = readMaps(args.maps);
const zones = makeZoneKeys(cities);
const files = [];
for (const map of maps) {
    const name = map.number === 1 ? 'quivenal.dat' : `qui${map.number}.dat`;
    const list = map.number === 1 ? worldCities(cities) : cities;
    const {lines, layout} = placeFile(map, list, zones, 60);
    files.push([name, lines]);
    // For looking at the layout: one line per label, marker position and label box.
    if (args.layout)
        fs.writeFileSync(path.join(args.layout, `layout${map.number}.txt`),
                         layout.labels.map((l) => `${l.marker.x1 + 4} ${l.marker.y1 + 3} ` +
                                           `${l.x1} ${l.y1} ${l.text.trimEnd()}`).join('\n') + '\n');
}
for (const [name, lines] of files)
    fs.writeFileSync(path.join(args.output, name), lines.join('\n') + '\n');

const config = ['CITY', 'MARK', 'TZ LOCAL', 'PCZONE LOCAL'];
for (const [key, zone] of zones.zoneOfKey) config.push(`TZ ${key} ${zone}`);
fs.writeFileSync(path.join(args.output, 'quconfig.dat'), config.join('\n') + '\n');
console.log(`${files.length} place files, ${zones.keys.size} zone keys`);
