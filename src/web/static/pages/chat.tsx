import { Shell, mount } from "../components/page";

import { useEffect, useState } from "preact/hooks";

import { Settings } from "../account/settings";
import { keyStatus, setupStatus } from "../api/account";
import { INDIVIDUAL, Session } from "../api/session";
import { Notice } from "../components/surfaces";
import { Load } from "../components/task";
import { Decide } from "../decide/decide";
import { Dialogue } from "../dialogue/dialogue";
import { Build } from "../reflect/build";
import { GraphHealth } from "../health/health";
import { Help } from "../help/help";
import { ExploreTab } from "../seeding/explore_tab";

type Tab = "Test" | "Build" | "Explorer" | "Decide" | "Health" | "Merovan" | "Settings";

const TABS: Record<string, Tab> = {
  "#build": "Build",
  "#explore": "Explorer",
  "#decide": "Decide",
  "#health": "Health",
  "#help": "Merovan",
  "#settings": "Settings",
};

function useTab(): Tab {
  const [hash, setHash] = useState(location.hash);
  useEffect(() => addEventListener("hashchange", () => setHash(location.hash)), []);
  useEffect(() => scrollTo(0, 0), [hash]);
  return TABS[hash] ?? "Test";
}

/** Nothing when the person has been sent to set up first. */
async function openSession() {
  const identity = Session.individualIdentity();
  if (identity === INDIVIDUAL && (await setupStatus()).needs_setup) {
    return void location.replace("/");
  }
  return Session.open(identity);
}

function Tabs({ session, tab }: { session: Session; tab: Tab }) {
  // Once opened, Build, the Explorer and Decide stay, so that Build's check-in is asked once, and
  // what was said and typed in any of them is kept.
  const [opened, setOpened] = useState<Tab[]>([]);
  useEffect(() => setOpened((before) => (before.includes(tab) ? before : [...before, tab])), [tab]);
  const kept = (shown: Tab) => tab === shown || opened.includes(shown);
  return (
    <Load doing="Opening your graph" load={() => keyStatus(session.keyOwner)}>
      {(status, reload) => (
        <>
          {/* Hidden, not removed, so that a turn under way still finds its place. */}
          <div hidden={tab !== "Test"}>
            <Dialogue session={session}>
              <h1>What are you weighing?</h1>
              <p class="lead">
                Describe the situation in your own words. Velmora will help you find the maxim that
                you would be acting on, and then test it against your ends.
              </p>
              <p class="muted small">
                Is it a rule for a group? <a href="/moral">Use the organisational track</a>. New
                here? <a href="/collective-login#watch">Watch it work on Robin Hood’s graphs</a>.
              </p>
              {!status.hasKey && !session.identity.contributor_tag && (
                <Notice tone="caution">
                  No model can answer you yet. Save a provider key in{" "}
                  <a href="#settings">Settings</a>.
                </Notice>
              )}
            </Dialogue>
          </div>
          {kept("Explorer") && (
            <div hidden={tab !== "Explorer"}>
              <ExploreTab session={session} shown={tab === "Explorer"} />
            </div>
          )}
          {kept("Decide") && (
            <div hidden={tab !== "Decide"}>
              <Decide session={session} />
            </div>
          )}
          {kept("Build") && (
            <div hidden={tab !== "Build"}>
              <Build session={session} />
            </div>
          )}
          {tab === "Health" && <GraphHealth session={session} />}
          <div hidden={tab !== "Merovan"}>
            <Help session={session} shown={tab === "Merovan"} />
          </div>
          {tab === "Settings" && <Settings session={session} status={status} onSaved={reload} />}
        </>
      )}
    </Load>
  );
}

function App() {
  const tab = useTab();
  return (
    <Shell title={tab} track="individual">
      <Load doing="Opening your graph" load={openSession}>
        {(session) => session && <Tabs session={session} tab={tab} />}
      </Load>
    </Shell>
  );
}

mount(<App />);
