/** Choosing a project, or setting up a new one with its people. */
import { useState } from "preact/hooks";

import { type ProjectEntry, createProject, listProjects } from "../api/collective";
import { type LocalGraph, listLocalGraphs, nameOfOwner } from "../api/identities";
import { Button, Checkbox, Form, Select, TextArea, TextField } from "../components/controls";
import { Card } from "../components/surfaces";
import { Load, Progress, useReturns, useTask } from "../components/task";

const namesOf = (text: string) =>
  text
    .split(/[\n,]/)
    .map((name) => name.trim())
    .filter(Boolean);

/** The people who keep a graph on this machine, by the names that they gave. */
function LocalPeople(props: {
  graphs: LocalGraph[];
  chosen: string[];
  onChange: (names: string[]) => void;
}) {
  if (!props.graphs.length) return null;
  const toggle = (name: string) =>
    props.onChange(
      props.chosen.includes(name)
        ? props.chosen.filter((other) => other !== name)
        : [...props.chosen, name],
    );
  return (
    <fieldset class="stack tight">
      <legend>People with a graph on this computer</legend>
      {props.graphs.map((local) => {
        const name = nameOfOwner(local, props.graphs);
        return (
          <Checkbox
            label={name}
            checked={props.chosen.includes(name)}
            onChange={() => toggle(name)}
          />
        );
      })}
    </fieldset>
  );
}

/** `again` changes whenever the people of this computer are to be listed anew. */
function NewProject(props: { again: unknown; onCreated: (file_key: string) => void }) {
  const task = useTask();
  const [name, setName] = useState("");
  const [local, setLocal] = useState<string[]>([]);
  const [people, setPeople] = useState("");
  const create = () =>
    task.run("Creating the project", async () => {
      const participants = [...new Set([...local, ...namesOf(people)])];
      const created = await createProject({ name, participants });
      props.onCreated(created.file_key);
    });
  return (
    <Form onSubmit={create}>
      <TextField label="Project name" required value={name} onChange={setName} />
      <Load doing="Listing the graphs on this computer" load={listLocalGraphs} again={props.again}>
        {(graphs) => <LocalPeople graphs={graphs} chosen={local} onChange={setLocal} />}
      </Load>
      <TextArea
        label="Participants"
        hint="One name a line: the name that a person gave on this computer, or that of their graph. Those on other installations join later with a sealed artifact."
        value={people}
        onChange={setPeople}
      />
      <Progress task={task} />
      <div>
        <Button look="primary" disabled={task.busy}>
          Create project
        </Button>
      </div>
    </Form>
  );
}

function Picker(props: {
  projects: ProjectEntry[];
  chosen?: string;
  onPick: (key: string) => void;
}) {
  if (!props.projects.length) return <p class="muted">No project yet.</p>;
  const options = props.projects.map((project) => ({
    id: project.file_key,
    name: `${project.name} (${project.participants.length} participants)`,
  }));
  return (
    <Select
      label="Project"
      options={[{ id: "", name: "Choose a project" }, ...options]}
      value={props.chosen ?? ""}
      onChange={props.onPick}
    />
  );
}

/**
 * The projects on this computer; a new one is chosen once it exists. Its form lists anew who has a
 * graph here each time it is opened, and when the person comes back to the page.
 */
export function Projects(props: { chosen?: string; onPick: (key: string) => void }) {
  const returns = useReturns();
  const [openings, setOpenings] = useState(0);
  const opened = (event: Event) =>
    (event.currentTarget as HTMLDetailsElement).open && setOpenings((count) => count + 1);
  return (
    <Card
      title="Projects"
      about="A decision that several people take together, each from their own graph."
    >
      <Load doing="Listing the projects" load={listProjects}>
        {(projects, reload) => (
          <div class="stack">
            <Picker projects={projects} chosen={props.chosen} onPick={props.onPick} />
            <details onToggle={opened}>
              <summary>New project</summary>
              <NewProject
                again={`${returns} ${openings}`}
                onCreated={async (key) => {
                  await reload();
                  props.onPick(key);
                }}
              />
            </details>
          </div>
        )}
      </Load>
    </Card>
  );
}
