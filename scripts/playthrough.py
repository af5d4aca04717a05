# A player for the demo, for scripts/record-demo-playthrough: runs the game
# headless with --input-live, asks for its state as it goes and clicks as a
# player would (on the map, in the talk, the menus and the battle), so that
# the game's own --record writes down what was done.
import json, os, subprocess, tempfile, time

HEADER_LINE = "# velqara input: FRAME EVENT ARGS"


class Stuck(Exception):
    pass


class Game:
    def __init__(self, game, data, record, extra=(), log=print):
        self.dir = tempfile.mkdtemp(prefix='velqara-play-')
        self.fifo = os.path.join(self.dir, 'in')
        os.mkfifo(self.fifo)
        self.log = log
        self.proc = subprocess.Popen([game, '--data', data, '--headless', '--input-live', self.fifo, '--record', record,
                                      *extra], stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.dir, 'err'), 'w'))
        self.w = open(self.fifo, 'w')
        self.frame = 0      # the last pass promised (and seen)
        self.next = 1       # the first pass new input may go to
        self.s = None       # the last state seen
        self.count = 0

    # ---- talking to the game
    def send(self, frame, text):
        if frame < self.next:
            raise ValueError(f'input at {frame} after {self.next}')
        self.w.write(f'{frame} {text}\n')
        self.next = frame

    def at(self, frame):
        """The state after pass `frame`."""
        if frame <= self.frame:
            raise ValueError(f'state at {frame} after {self.frame}')
        self.count += 1
        path = os.path.join(self.dir, f's{self.count % 4}.json')
        if os.path.exists(path):
            os.remove(path)
        self.w.write(f'{frame} state {path}\n')
        self.w.flush()
        while True:
            if self.proc.poll() is not None:
                raise Stuck(f'the game ended (status {self.proc.returncode}) before pass {frame}')
            try:
                with open(path) as f:
                    text = f.read()
                if text.endswith('}\n'):
                    self.s = json.loads(text)
                    break
            except (FileNotFoundError, json.JSONDecodeError):
                pass
            time.sleep(0.002)
        self.frame = frame
        self.next = frame + 1
        return self.s

    def shot(self, path, frame=None):
        """A screenshot after pass `frame` (the next one by default)."""
        f = frame or self.frame + 1
        self.w.write(f'{f} shot {path}\n')
        return self.at(f)

    def step(self, n=1):
        return self.at(self.frame + n)

    def wait(self, pred, what, limit=3000, every=4):
        end = self.frame + limit
        while self.frame < end:
            s = self.step(every)
            if pred(s):
                return s
        raise Stuck(f'{what}: not after {limit} passes (pass {self.frame}, mode {self.s.get("mode")}, '
                    f'map {self.s.get("map")}, script {self.s.get("script")}, talk {self.s.get("talk")})')

    def finish(self):
        self.send(self.frame + 1, 'quit')
        self.w.close()
        self.proc.wait(timeout=120)

    # ---- input
    def move(self, x, y):
        self.send(self.next, f'move {x} {y}')

    def click(self, x, y, settle=2, hold=1, button='l'):
        """Moves the pointer, then presses and lets go a few passes later (the
        battle, which runs a frame every third pass or so, needs the button
        held a few passes)."""
        f = self.next
        self.send(f, f'move {x} {y}')
        self.send(f + settle, f'{button}down {x} {y}')
        self.send(f + settle + hold, f'{button}up {x} {y}')
        self.at(f + settle + hold)

    def key(self, name):
        f = self.next
        self.send(f, f'keydown {name}')
        self.send(f + 1, f'keyup {name}')
        self.at(f + 1)


# ---- the tables, read through the toolkit
def load_table(tool, path):
    out = subprocess.run([tool, 'dump', path], capture_output=True, text=True, check=True).stdout
    return {r['number']: r for r in json.loads(out)['records']}


SUIT_CATEGORY = [0, 1, 2, 4, 8]


class Fighter:
    """How a first-time player fights: heals a fighter that is low when a
    medicine is at hand, else plays the card with the strongest move the
    fighter can pay for (the higher card of equals), at the weakest opponent."""

    def __init__(self, game, moves, objects, heal_below=0.35, log=print):
        self.g, self.moves, self.objects, self.heal_below, self.log = game, moves, objects, heal_below, log
        self.actions = []
        self.worst = {}  # the lowest share of its life each party fighter fell to

    def party_record(self, s, fighter):
        return s['party'][fighter['character']] if fighter['character'] < 5 else None

    def choose(self, s, sel):
        b = s['battle']
        me = b['fighters'][sel]
        rec = self.party_record(s, me)
        enemies = [k for k in (2, 3) if b['fighters'][k]['position'] is not None and b['fighters'][k]['hp'] > 0]
        if not enemies:
            return None
        # Heal whoever of the party is low, or give back inner strength to
        # whoever has run dry, with a quick object that does it.
        party = [k for k in (0, 1) if b['fighters'][k]['position'] is not None and b['fighters'][k]['hp'] > 0]

        def quick(field):
            for row, obj in enumerate(rec['equipment'] if rec else []):
                if obj and self.objects[obj][field] > 100 and any(i['id'] == obj and i['count'] > 0 for i in rec['items']):
                    return row
            return None
        low = [k for k in party if b['fighters'][k]['hp'] < self.heal_below * b['fighters'][k]['maxHp']]
        if low and quick('modHp') is not None:
            return ('object', quick('modHp'), low[0])
        dry = [k for k in party if b['fighters'][k]['ie'] < 30]
        if dry and quick('modIe') is not None:
            return ('object', quick('modIe'), dry[0])
        # The strongest move that leaves something for later (at most half
        # of what is left, else the cheapest there is).
        best = None
        for i, c in enumerate(b['hand']):
            if c['inUse']:
                continue
            suit, value = c['card'] & 15, c['card'] >> 4
            for m in (rec['skills'] if rec else []):
                mv = self.moves.get(m)
                if not mv or mv['category'] != SUIT_CATEGORY[suit] or mv['cost'] > me['ie']:
                    continue
                thrifty = mv['cost'] * 2 <= me['ie']
                key = (thrifty, mv['power'] if thrifty else -mv['cost'], value)
                if best is None or key > best[0]:
                    best = (key, i, m)
        if best is None:
            return None
        target = min(enemies, key=lambda k: b['fighters'][k]['hp'])
        return ('card', best[1], best[2], target)

    def command(self, s, sel, choice):
        g = self.g
        b = s['battle']
        lx = 102 * sel + 30
        rec = self.party_record(s, b['fighters'][sel])
        if choice[0] == 'object':
            _, row, target = choice
            g.click(233, 448, hold=5)
            x, y = lx + 60, 259 + 19 * row + 9
            g.click(x, y, hold=5)
            shown = [k for k in (0, 1) if s['battle']['fighters'][k]['position'] is not None and
                     s['battle']['fighters'][k]['hp'] > 0]
            k = shown.index(target) if target in shown else 0
            g.click(min(x, 350) + 71 * k + 35, min(y, 410) + 30, hold=5)
            self.actions.append(f'object {rec["equipment"][row]} on {target}')
            return
        _, card, move, target = choice
        g.click(236 + 42 * card, 400, hold=5)
        moves = [m for m in rec['skills'] if self.moves.get(m) and
                 self.moves[m]['category'] == SUIT_CATEGORY[b['hand'][card]['card'] & 15]][:10]
        row = moves.index(move)
        x, y = lx + 60, 164 + 19 * row + 9
        g.click(x, y, hold=5)
        shown = [k for k in (2, 3) if b['fighters'][k]['position'] is not None and b['fighters'][k]['hp'] > 0]
        k = shown.index(target)
        g.click(min(x, 350) + 71 * k + 35, min(y, 410) + 30, hold=5)
        self.actions.append(f'{self.moves[move]["name"]} card {b["hand"][card]["card"]:02x} at {target}')

    def fight(self, limit=12000):
        """Plays the battle that runs now to its results, and confirms them."""
        g = self.g
        start = g.frame
        s = g.s
        while g.frame - start < limit:
            b = s.get('battle')
            if b is None:
                return s
            f = b['fighters']
            for k in (0, 1):
                if f[k]['position'] is not None and f[k]['maxHp']:
                    self.worst[k] = min(self.worst.get(k, 1.0), f[k]['hp'] / f[k]['maxHp'])
            if all(f[k]['position'] is None for k in (2, 3)) or all(f[k]['position'] is None for k in (0, 1)):
                # The results (or the defeat): look, then click on.
                s = g.step(40)
                if s.get('battle') is None:
                    return s
                g.click(320, 240, hold=5)
                s = g.step(4)
                continue
            acted = False
            for sel in (0, 1):
                me = f[sel]
                if me['position'] is None or me['hp'] == 0 or me['state'] != 0 or me['command'] != 0:
                    continue
                if b['selectedSlot'] != sel:
                    g.click(66 + 102 * sel, 400, hold=5)
                    s = g.step(2)
                    b = s.get('battle')
                    if b is None or b['selectedSlot'] != sel:
                        break
                choice = self.choose(s, sel)
                if choice is None:
                    continue
                self.command(s, sel, choice)
                s = g.step(2)
                acted = True
                break
            if not acted:
                s = g.step(6)
        raise Stuck(f'the battle did not end in {limit} passes')


# ---- the world
def cell_pixel(x, y):
    return 32 * (x + y), 16 * (y + 1024 - x)


def screen_of(s, px, py):
    """Where map pixel (px, py) is on the screen in state s."""
    v = s['view']
    return px - (v['viewY'] + v['viewX'] + 18) * 32 + v['scrollX'], py - (v['viewY'] + 1051 - v['viewX']) * 16 + v['scrollY']


def leader(s):
    for c in s['characters']:
        if c['slot'] == 0:
            return c
    return None


def person(s, slot):
    for c in s['characters']:
        if c['slot'] == slot:
            return c
    return None


def talking(s):
    t = s.get('talk')
    return bool(t and t['active'])


def free(s):
    """The player has the party: the world runs, no script, talk, form or battle."""
    return (s['mode'] == 'WorldFrame' and not s['script']['running'] and not talking(s) and s['form']['active'] is None
            and s.get('battle') is None and not s.get('shop'))


class Player:
    def __init__(self, game, log=print):
        self.g, self.log = game, log

    def settle(self, limit=3000, talk_ok=False):
        """Waits until the player has the party and it stands still (or, with
        talk_ok, until a talk waits for a press)."""
        g = self.g
        return g.wait(lambda s: (free(s) and leader(s) and leader(s)['action'] == 0) or
                      (talk_ok and talking(s) and s['talk']['wait'] == 1), 'the party to stand', limit, every=4)

    def click_cell(self, x, y):
        s = self.g.s
        px, py = cell_pixel(x, y)
        sx, sy = screen_of(s, px + 32, py)
        self.g.click(int(sx), int(sy), settle=1)

    def click_toward(self, x, y):
        """Clicks cell (x, y), or the point on the way to it at the screen's
        edge when it is off the screen."""
        g = self.g
        s = g.s
        me = leader(s)
        px, py = cell_pixel(x, y)
        sx, sy = screen_of(s, px + 32, py)
        lx, ly = screen_of(s, *me['pixel'])
        k = 1.0
        for lo, hi, a, b in ((40, 600, lx, sx), (60, 420, ly, sy)):
            if b < lo:
                k = min(k, (lo - a) / (b - a))
            elif b > hi:
                k = min(k, (hi - a) / (b - a))
        g.click(int(lx + k * (sx - lx)), int(ly + k * (sy - ly)), settle=1)

    def goto(self, x, y, near=0, limit=20, stop_at_talk=False):
        """Walks the leader to cell (x, y) (within `near` cells), a screen's
        walk at a time; with `near` the cell itself may be blocked."""
        g = self.g
        for _ in range(limit):
            s = self.settle(talk_ok=True)
            if talking(s):
                if stop_at_talk:
                    return s
                s = self.press_through()  # someone was in the way
                continue
            cx, cy = leader(s)['cell']
            if max(abs(cx - x), abs(cy - y)) <= near:
                return s
            self.click_toward(x, y)
            g.step(8)
        raise Stuck(f'could not reach cell {x},{y} (at {leader(g.s)["cell"]})')

    def press_through(self, limit=20000):
        """Turns the pages of the talk that runs, until it is over and the
        game is the player's again (scripts and their talks included)."""
        return self.press_through_to(free, limit)

    def press_through_to(self, done, limit=20000):
        g = self.g
        end = g.frame + limit
        while g.frame < end:
            s = g.step(3)
            if done(s):
                return s
            t = s.get('talk')
            if t and t['active'] and t['wait'] == 1:
                g.click(320, 420, settle=1)
            if s.get('battle') is not None:
                return s
        raise Stuck('the talk did not end')

    def talk_to(self, slot, tries=5):
        """Clicks the person in `slot` (again while it strolls away) and
        turns the pages of the talk."""
        g = self.g
        for _ in range(tries):
            s = self.settle(talk_ok=True)
            if talking(s):
                return self.press_through()
            c = person(s, slot)
            if c is None:
                raise Stuck(f'nobody in slot {slot}')
            sx, sy = screen_of(s, *c['pixel'])
            if not (40 <= sx + 32 <= 600 and 40 <= sy - 6 <= 420):
                s = self.goto(*c['cell'], near=2, stop_at_talk=True)
                if talking(s):
                    return self.press_through()
                c = person(s, slot)
                sx, sy = screen_of(s, *c['pixel'])
            g.click(int(sx) + 32, int(sy) - 6, settle=1)
            try:
                g.wait(lambda s: talking(s), f'a talk with {slot}', 240, every=3)
                return self.press_through()
            except Stuck:
                continue
        raise Stuck(f'no talk with {slot}')
