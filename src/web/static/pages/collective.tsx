import { Shell, mount } from "../components/page";

import "../styles/collective.css";

import { useState } from "preact/hooks";

import { projectState } from "../api/collective";
import { INDIVIDUAL, Session } from "../api/session";
import { AnswerInvite } from "../collective/exchange";
import { Project } from "../collective/project";
import { Projects } from "../collective/projects";
import { Load } from "../components/task";

const CHOSEN = "velmora.collective.project";

function Chosen({ project, session }: { project: string; session: Session }) {
  return (
    <Load key={project} doing="Opening the project" load={() => projectState(project)}>
      {(state, reload) => (
        <Project project={project} state={state} session={session} onChange={() => void reload()} />
      )}
    </Load>
  );
}

function Collective({ session }: { session: Session }) {
  const [project, setProject] = useState(sessionStorage.getItem(CHOSEN) ?? "");
  function pick(key: string) {
    sessionStorage.setItem(CHOSEN, key);
    setProject(key);
  }
  return (
    <div class="stack">
      <h1>Decide together</h1>
      <p class="lead">
        Set up a project with the people it concerns and the options between which they choose. Each
        option is assessed on each person's own graph, and the group ratifies or contests the
        outcome.
      </p>
      <Projects chosen={project} onPick={pick} />
      {project && <Chosen project={project} session={session} />}
      <AnswerInvite session={session} />
    </div>
  );
}

mount(
  <Shell title="Collective" track="individual">
    <Load doing="Opening your session" load={() => Session.open(INDIVIDUAL)}>
      {(session) => <Collective session={session} />}
    </Load>
  </Shell>,
);
