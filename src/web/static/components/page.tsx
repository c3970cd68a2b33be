import "../styles/base.css";
import "../styles/components.css";

import { type ComponentChildren, render } from "preact";
import { useEffect } from "preact/hooks";

import type { Track } from "../api/session";
import { DemonstrationBanner } from "./demonstration";

/** Import this file first in a page, so that the page's own styles come after the shared ones. */
export function mount(page: ComponentChildren) {
  render(page, document.getElementById("page")!);
}

const PLACES: Record<Track, Record<string, string>> = {
  individual: {
    Test: "/app#test",
    Explorer: "/app#explore",
    Decide: "/app#decide",
    Build: "/app#build",
    "My Graph": "/nodes",
    Collective: "/collective-login",
    Tree: "/tree",
    Audit: "/audit",
    Health: "/app#health",
    Merovan: "/app#help",
    Settings: "/app#settings",
  },
  organization: {
    Test: "/moral#test",
    Explorer: "/moral#explore",
    Decide: "/moral#decide",
    "My Commitments": "/nodes",
    Tree: "/tree",
    Coverage: "/org-matrix",
    Everyone: "/org-commitments",
    Mediate: "/mediate",
    "My Own Graph": "/app",
  },
};

interface ShellProps {
  /** Names the browser tab, and marks the link of that name as the current one. */
  title: string;
  /** Whose links to show; none without it. */
  track?: Track;
  wide?: boolean;
  children: ComponentChildren;
}

export function Shell({ title, track, wide, children }: ShellProps) {
  useEffect(() => void (document.title = `${title} · Velmora`), [title]);
  return (
    <>
      <header class="masthead">
        <span class="wordmark">
          <img src="/static/icon.svg" alt="" width={26} height={26} />
          Velmora
        </span>
        {track && (
          <nav aria-label="Main">
            {Object.entries(PLACES[track]).map(([name, href]) => (
              <a href={href} aria-current={name === title ? "page" : undefined}>
                {name}
              </a>
            ))}
          </nav>
        )}
      </header>
      <main class={wide ? "wide" : undefined}>
        {track !== "organization" && (
          <div class="banner">
            <DemonstrationBanner />
          </div>
        )}
        {children}
      </main>
    </>
  );
}
