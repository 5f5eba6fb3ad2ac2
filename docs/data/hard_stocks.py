# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the constructed stocks of hard_stocks.tsv for N = 7 and 13: max number,
# how the stock was made, the stock (bottom card first), tab-separated.
import random, sys
def cards(n):
    c=[]
    for v in range(1,n+1):
        c += [v]*(3 if v<=4 else 4)
    return c
def need_slots(n):
    # (j, f) for every slot above the base, by the card value it takes
    out={}
    for f in range(1,5):
        for j in range(2,n+1):
            v=(f*j)%n or n
            out.setdefault(v,[]).append((j,f))
    return out
def need_order(n):
    s=need_slots(n); items=[]
    for v,slots in s.items():
        for j,f in slots: items.append((j,f,v))
    items.sort()
    return [v for j,f,v in items]
out=[]
for n in (7,13):
    c=cards(n)
    vals=list(range(1,n+1))
    def runs(order): return [v for v in order for _ in range(3 if v<=4 else 4)]
    out.append((n,"runs of equal values, ascending",runs(vals)))
    out.append((n,"runs of equal values, descending",runs(vals[::-1])))
    no=need_order(n)
    out.append((n,"needed first at the bottom (turned last)",no))
    out.append((n,"needed first on top",no[::-1]))
    # value order by first need, as runs
    first={}
    for i,v in enumerate(no): first.setdefault(v,i)
    byneed=sorted(vals,key=lambda v:first[v])
    out.append((n,"runs in the order needed, turned last first",runs(byneed)))
    out.append((n,"runs in the order needed, turned first",runs(byneed[::-1])))
    out.append((n,"values interleaved, descending rounds",[v for r in range(4) for v in vals[::-1] if r < (3 if v<=4 else 4)]))
    out.append((n,"values interleaved, ascending rounds",[v for r in range(4) for v in vals if r < (3 if v<=4 else 4)]))
    rnd=random.Random(n)
    for k in range(12):
        order=vals[:]; rnd.shuffle(order)
        out.append((n,"runs of equal values, random value order %d"%(k+1),runs(order)))
    for k in range(6):
        # runs, with the last few values split into alternating pairs
        order=vals[:]; rnd.shuffle(order)
        r=runs(order); tail=r[:8]; rnd.shuffle(tail)
        out.append((n,"runs with the bottom eight shuffled %d"%(k+1),tail+r[8:]))
for n,how,st in out:
    assert sorted(st)==sorted(cards(n)),how
    print("%d\t%s\t%s"%(n,how," ".join(map(str,st))))
