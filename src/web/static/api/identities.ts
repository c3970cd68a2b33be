/** The personal graphs of the people who share this device. */
import { request } from "./client";

export const listPersonalGraphs = async () => (await request("GET", "/personal-graphs")).graphs;

export const duplicateGraph = (source_name: string, new_name: string) =>
  request("POST", "/graph/duplicate", { body: { source_name, new_name } });

export const deleteIdentity = (name: string) =>
  request("DELETE", "/identity/{name}", { path: { name } });
